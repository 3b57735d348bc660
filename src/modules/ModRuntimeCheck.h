#pragma once

#include "modules/ModRuntimeInterface.h"

// The context of the macro syntax check: every operation of the real contexts, under the same
// names and with the same arguments, giving a fixed harmless answer and doing nothing. A check
// only compiles the macro; of these, the source assembly calls _GetModuleTitle and _GetDateSec.
class ModRuntimeCheck : public ModRuntimeInterface
{
    Q_OBJECT
public:
    using ModRuntimeInterface::ModRuntimeInterface;

    QString CStr(double) override { return QString(); }
    QString EncodeURL(const QString&) override { return QString(); }
    QString GetCell(int, const QString&) override { return QString(); }
    QString GetStartDate(int) override { return QString(); }
    QString HttpGet(const QString&, int) override { return QString(); }
    QString ParseGWeather(const QString&, const QString&) override { return QString(); }
    QString ParseISOLangName(const QString&) override { return QString(); }
    int RowsUbound() override { return 0; }
    void SetCell(int, const QString&, const QString&) override {}
    void ShowMessage(const QString&) override {}
    QString _DateGetISODate(double, double) override { return QString(); }
    double _DateGetNumValue(double, int) override { return 0; }
    QString _DateGetStrValue(double, int) override { return QString(); }
    double _DateSet(int, int, int, int, int, int, double) override { return 0; }
    // A second form, with seven whole numbers and a base, that only the check offers.
    Q_INVOKABLE double _DateSet(int, int, int, int, int, int, int, double) { return 0; }
    QString _DateSetISODate(const QString&) override { return QString(); }
    QString _GetDateSec() override { return QStringLiteral("0"); }
    QString _GetModuleTitle() override { return QString(); }
};
