/*
 * Ties each new object to ID 0 as it is built.
 */
#include "database/MerCoreDefine.h"

MerCoreDefine::MerCoreDefine(QObject* parent) : PersistenceShared(parent)
{
    // Set in the body, since an initialiser list cannot name an inherited member.
    ID = 0;
}
