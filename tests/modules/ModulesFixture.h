#pragma once

#include "record/RecordFixture.h"

#include "modules/ModController.h"
#include "modules/ModData.h"
#include "modules/ModDaySave.h"
#include "modules/ModField.h"
#include "modules/ModShared.h"

#include <QDate>

// The stored text of the day that many days before today.
inline QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate);
}

// One field of a module made by a test.
struct FieldSpec
{
    FieldSpec(const QString& title, int type = ModField::Text, const QString& unit = QString(),
              const QString& width = QStringLiteral("1*"), const QString& dateContent = QStringLiteral("0"),
              bool button = false, bool notEditable = false, const QString& referID = QString())
        : title(title), type(type), unit(unit), width(width), dateContent(dateContent), button(button),
          notEditable(notEditable), referID(referID)
    {
    }
    QString title;
    int type;
    QString unit;
    QString width;
    QString dateContent;
    bool button;
    bool notEditable;
    QString referID;
    QString defaultValue;
};

// A fresh diary with the module switch on, and modules and their rows made through the model:
// definitions saved by ModData and ModField, a day's rows written by the grids' save.
class ModulesTest : public RecordTest
{
public:
    void SetUp() override
    {
        RecordTest::SetUp();
        GlobalFunctions::TurnOnModule = true;
    }
    void TearDown() override
    {
        RecordTest::TearDown();
        GlobalFunctions::TurnOnModule = false;
    }

    // A stored module with its fields; `carryOver` stores ShowLastRecords "0", `hide` its Hide.
    qint32 addModule(const QString& name, const QList<FieldSpec>& fields, bool carryOver = false,
                     const QString& hide = QStringLiteral("1"))
    {
        ModData module;
        module.Name = name;
        module.Order = ModData::GetNewOrder().value();
        module.Hide.Value = hide;
        module.ShowLastRecords.Value = carryOver ? QStringLiteral("0") : QStringLiteral("1");
        module.Collapsed.Value = QStringLiteral("1");
        module.PreBuilt.Value = QStringLiteral("0");
        EXPECT_TRUE(module.Save()) << name.toStdString();
        for (int i = 0; i < fields.size(); ++i) {
            const FieldSpec& spec = fields.at(i);
            ModField field;
            field.ModuleID = module.ID;
            field.Title = spec.title;
            field.Type = spec.type;
            field.Order = i;
            field.Unit.Value = spec.unit;
            field.Width.Value = spec.width;
            field.DateContent.Value = spec.dateContent;
            field.IsButton.Value = spec.button ? QStringLiteral("0") : QStringLiteral("1");
            field.NotEditable.Value = spec.notEditable ? QStringLiteral("0") : QStringLiteral("1");
            field.ReferID.Value = spec.referID;
            field.DefaultValue.Value = spec.defaultValue;
            EXPECT_TRUE(field.Save()) << spec.title.toStdString();
        }
        return module.ID;
    }
    QList<qint32> fieldIds(qint32 module)
    {
        ModData m;
        m.ID = module;
        return m.GetAllFieldsID().value();
    }
    // New own rows of a module's day, written by the grids' save: one text per field, in field
    // order. The new records' ids.
    QList<qint32> writeRows(qint32 module, const QString& day, const QList<QStringList>& rows)
    {
        const QList<qint32> fields = fieldIds(module);
        ModGridDay grid;
        grid.ModuleID = module;
        grid.Day = date(day);
        grid.NeedSave = true;
        for (const QStringList& texts : rows) {
            ModGridRow row;
            for (int f = 0; f < texts.size() && f < fields.size(); ++f)
                row.Values.append({fields.at(f), texts.at(f)});
            grid.Rows << row;
        }
        EXPECT_TRUE(ModDaySave::Write({&grid}));
        QList<qint32> ids;
        for (const ModGridRow& row : grid.Rows)
            ids << row.ID;
        return ids;
    }
    static Date date(const QString& text)
    {
        Date d;
        d.setSQLDate(text);
        d.setHour(10);
        return d;
    }
    // The module tables, row by row, in a stable order.
    QString moduleTables()
    {
        QStringList all;
        for (const char* t : {"modtable", "modfield", "modprop", "modrecord", "modrecordvalue"})
            all << QString::fromLatin1(t) + QLatin1Char(':') +
                       rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromLatin1(t))).join(' ');
        return all.join('\n');
    }
    // The records of a day as "id|module|refer|removed|order", in id order.
    QStringList records(const QString& day)
    {
        return rows("SELECT mrecord_id, mrecord_module_id, mrecord_refer_id, mrecord_removed, mrecord_order FROM "
                    "modrecord WHERE mrecord_date = ? ORDER BY mrecord_id",
                    {day});
    }
    // The values of a record as "field=value", in field order.
    QStringList values(qint32 record)
    {
        return rows("SELECT mvalue_field_id || '=' || mvalue_value FROM modrecordvalue WHERE mvalue_record_id = ? "
                    "ORDER BY mvalue_field_id",
                    {record});
    }
    // Every message and explanation shown, one per line.
    QString told() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            out << s.message + QLatin1Char(' ') + s.explanation;
        return out.join(QLatin1Char('\n'));
    }
    // A statement that fails the write it is part of: an insert into `table` (or any write to
    // it) raises an error through a trigger.
    void failWritesTo(const QString& table, const QString& when = QStringLiteral("INSERT"))
    {
        exec({QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disk "
                             "failure'); END")
                  .arg(table, when)});
    }
    void allowWrites()
    {
        for (const QString& name : rows("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
            exec({QStringLiteral("DROP TRIGGER ") + name});
    }
};
