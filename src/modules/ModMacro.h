#pragma once

#include "platform/script/Script.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

// One handler of a macro: its body lines, each followed by a line end, and the field references
// for which it runs (CellValueChange and ButtonClick only).
class ModMacroMethod
{
public:
    QStringList FieldsEnabled;
    QString Source;
};

// A module's macro: the text divided into the handler blocks ("EventHandle <name>(...)" to
// "End EventHandle") for RecordShow, CellValueChange and ButtonClick, and the public code outside
// them. Each run puts the prelude (the Date class) and the run's constants in front of the public
// code and the one handler, and runs that in the script engine against the context, which the
// owner sets before anything else. A run that fails to compile or stops with an error ends
// silently for the owner (the system log has it); a run asked for while this macro's own run waits
// (in a message box or a web fetch) is dropped.
class ModMacro : public Script
{
    Q_OBJECT
public:
    explicit ModMacro(QObject* parent = nullptr);
    ~ModMacro() override;

    // While one lives, the runs of the macro share one budget of time, steps and message boxes,
    // as the rows of one load do: once a run has used it up, the later ones do not run.
    class OneLoad
    {
    public:
        explicit OneLoad(ModMacro& macro);
        ~OneLoad();
        OneLoad(const OneLoad&) = delete;
        OneLoad& operator=(const OneLoad&) = delete;

    private:
        QPointer<ModMacro> m_macro;
        std::shared_ptr<Scripting::Budget> m_previous;
    };

    void ButtonClick(qint32 row, const QString& fieldRef);
    void CellValueChange(qint32 row, const QString& fieldRef);
    // Compiles the macro without running it, every block as a Sub in its place; a fault raises
    // CompilerError with its line in the checked source (macro line k is line MacroFirstLine + k).
    void Check(const QString& code);
    // Takes a macro text, replacing the handlers and public code held.
    void Initialize(const QString& code);
    void RecordShow(qint32 row);
    // Whether the macro has a RecordShow handler to run.
    bool HasRecordShow() const { return CodeRecordShow && !CodeRecordShow->Source.isEmpty(); }

    // The lines the checked source holds before the macro's first line.
    static constexpr int MacroFirstLine = 101;
    // The prelude: the script class Date, 93 lines separated by carriage returns.
    static const QString& Prelude();

private:
    QString GetRuntimeCode(qint32 row, const QString& fieldRef);
    void LoadAndRunMethod(qint32 kind, qint32 row, const QString& fieldRef);
    static QString ParseCodeToCheck(const QString& code);

    std::unique_ptr<ModMacroMethod> CodeButtonClick;
    std::unique_ptr<ModMacroMethod> CodeCellValueChange;
    std::unique_ptr<ModMacroMethod> CodeRecordShow;
    QString PublicCode;
    QString m_moduleName; // as the context gave it for the last source put together
};
