#include "modules/ModMacro.h"

void ModMacro::Initialize(const QString& code)
{
    m_code = code;
}

void ModMacro::RecordShow(qint32)
{
    // Nothing to run without a script engine; macro errors are never reported here either.
}

void ModMacro::Check(const QString&)
{
    // No engine, no compile errors to tell.
}
