/*
 * Runs persisted objects through DBShared against a store file and checks their identity, their
 * default values and the columns and rows they end up in. PropertyIntrospection lists an object's
 * properties, SaveObject writes them to a table named after the class, and LoadObject fills an
 * object from the row with its ID. Two of the tests also query the table with plain SQL, so that a
 * save and a load which merely agree with each other are not enough to pass. For those queries the
 * test connects db itself, and it closes db again before loading an object.
 */
#include <QDir>
#include <QFileInfo>

#include "DatabaseFixture.h"
#include "database/DBShared.h"
#include "database/MerCoreDefine.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "database/PropertyIntrospection.h"
#include "platform/SqlDatabase.h"

// A persisted class with a file location, handled by the base class itself.
class StoreLocated : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(QFileInfo Place MEMBER Place)
    Q_PROPERTY(QString Note MEMBER Note)

public:
    // Has no column type of its own: GetOtherValue turns it into path text for the store and
    // SetOtherValue turns that text back.
    QFileInfo Place;
    QString Note = "unchanged";
};

namespace {

// "name:Type" for every stored property, in order.
QStringList describe(const QObject& object)
{
    QStringList list;
    // The order of Properties() is kept because callers compare the result with an exact list, so
    // moving a property in a class changes the outcome.
    for (const QMetaProperty& p : PropertyIntrospection::Properties(&object))
        list << QString::fromLatin1(p.name()) + u':' + PropertyIntrospection::TypeName(p);
    return list;
}

} // namespace

// Adds nothing to StoreFileTest, from which the tests take db and home(); it gives them a suite
// name of their own.
class PersistedObjectsTest : public StoreFileTest
{
};

TEST_F(PersistedObjectsTest, IdentityAndContract)
{
    PersistenceShared base;
    // The base class starts at -1, while the three classes below start at 0 and so can be saved
    // and loaded without setting an ID first.
    EXPECT_EQ(base.ID, -1);
    EXPECT_EQ(MerSettings().ID, 0);
    EXPECT_EQ(MerPlanData().ID, 0);
    EXPECT_EQ(MerCoreDefine().ID, 0);

    MerSettings settings;
    EXPECT_EQ(settings.GetPrimaryKeys(), QStringList{"ID"});
    QString name;
    // Starts at a value other than the expected -1, so the check below proves that GetIDPropName
    // wrote to it.
    qint64 marker = 0;
    settings.GetIDPropName(name, marker);
    EXPECT_EQ(name, "ID");
    EXPECT_EQ(marker, -1);

    // Other values without a handler: empty text, no change; unknown names likewise.
    EXPECT_EQ(settings.GetOtherValue("StayTitle"), "");
    settings.SetOtherValue("StayTitle", "x");
    EXPECT_EQ(settings.StayTitle, "Stay Well Strategies");
    EXPECT_EQ(settings.GetOtherValue("NoSuchProperty"), "");
    settings.SetOtherValue("NoSuchProperty", "x");
}

TEST_F(PersistedObjectsTest, FileLocationsTravelAsAbsolutePaths)
{
    StoreLocated located;
    // A location that was never set reads as empty text, and empty text is also what clears a
    // location further down.
    EXPECT_EQ(located.GetOtherValue("Place"), "");
    // This test creates no such file, so the conversion has to work from the path alone.
    const QString path = QDir(home()).filePath("folder/file.txt");
    located.Place = QFileInfo(path);
    EXPECT_EQ(located.GetOtherValue("Place"), path);

    StoreLocated other;
    other.SetOtherValue("Place", path);
    EXPECT_EQ(other.Place.absoluteFilePath(), path);
    // Place already holds a path here, which is what lets the check tell "kept" from "cleared".
    other.SetOtherValue("Place", "relative/path"); // resolves to no location: kept
    EXPECT_EQ(other.Place.absoluteFilePath(), path);
    // Empty text is not treated like the relative path above: it clears the location instead of
    // leaving it alone.
    other.SetOtherValue("Place", "");
    EXPECT_TRUE(other.Place.filePath().isEmpty());

    // Through the store: a TEXT column holding the path.
    located.ID = 1;
    ASSERT_TRUE(DBShared::SaveObject(&db, &located, "", true, true));
    StoreLocated loaded;
    // A new StoreLocated starts at the base's -1, so it needs the ID of the saved row before the
    // load.
    loaded.ID = 1;
    ASSERT_TRUE(DBShared::LoadObject(&db, &loaded, "", true));
    EXPECT_EQ(loaded.Place.absoluteFilePath(), path);
}

TEST_F(PersistedObjectsTest, SettingsPropertiesAndDefaults)
{
    MerSettings s;
    // The comparison is exact in names, types and order. ID comes first, and the rest is not
    // sorted throughout (FirstLogin follows reportdefaultday), so a new property must be entered
    // here at the position where it is listed.
    EXPECT_EQ(describe(s), (QStringList{"ID:Int64",
                                        "DatabaseVersion:Single",
                                        "DefaultChartsView:Int32",
                                        "FirstSync:Boolean",
                                        "LastModification:Double",
                                        "OnlineSync:Boolean",
                                        "ProxyAddress:String",
                                        "ProxyPort:Int32",
                                        "ProxyUsed:Boolean",
                                        "ReportColor:Int32",
                                        "SavePassword:Boolean",
                                        "StayTitle:String",
                                        "SymptomTitle:String",
                                        "TriggerTitle:String",
                                        "WebPassword:String",
                                        "WebUserName:String",
                                        "reportdefaultday:Int32",
                                        "FirstLogin:Boolean",
                                        "SecureMode:Boolean",
                                        "AdsCount:Int32",
                                        "AdsViewersID:String",
                                        "PwQuestion:String",
                                        "PwAnswer:String"}));
    // 3.0 has an exact float form, so plain equality holds here and again after the trip through a
    // DOUBLE column.
    EXPECT_EQ(s.DatabaseVersion, 3.0f);
    EXPECT_EQ(s.LastModification, -1.0);
    EXPECT_EQ(s.DefaultChartsView, 2);
    EXPECT_EQ(s.reportdefaultday, 7);
    EXPECT_TRUE(s.FirstSync && s.FirstLogin && s.SecureMode);
    EXPECT_FALSE(s.OnlineSync || s.ProxyUsed || s.SavePassword);
    EXPECT_EQ(s.StayTitle, "Stay Well Strategies");
    EXPECT_EQ(s.SymptomTitle, "Symptoms");
    EXPECT_EQ(s.TriggerTitle, "Triggers");
    EXPECT_EQ(s.ProxyPort + s.ReportColor + s.AdsCount, 0);
    // The joined text is empty only if every one of the six strings is empty.
    EXPECT_TRUE(
        (s.ProxyAddress + s.WebPassword + s.WebUserName + s.AdsViewersID + s.PwQuestion + s.PwAnswer).isEmpty());

    // The first save creates the table and the row at ID 0; the next one updates it.
    ASSERT_TRUE(DBShared::SaveObject(&db, &s, "", true, true));
    // Both new values differ from the defaults (7 and empty text), so finding them later shows
    // that the second save reached the row.
    s.reportdefaultday = 14;
    s.PwAnswer = "enciphered";
    ASSERT_TRUE(DBShared::SaveObject(&db, &s, "", true, true));
    ASSERT_TRUE(db.Connect());
    auto rs = db.SQLSelect("SELECT * FROM MerSettings");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field("ID").IntegerValue(), 0);
    EXPECT_EQ(rs->Field("DatabaseVersion").Value(), QVariant(3.0));
    // A bool is stored as an integer, so the raw value is 1 and not a QVariant holding true.
    EXPECT_EQ(rs->Field("SecureMode").Value(), QVariant(qint64(1)));
    EXPECT_EQ(rs->Field("reportdefaultday").IntegerValue(), 14);
    EXPECT_EQ(rs->Field("TriggerTitle").StringValue(), "Triggers");
    // FieldSchema returns one row per column; name and declared type are joined to texts such as
    // "FirstSync BOOL".
    auto columns = db.FieldSchema("MerSettings");
    QStringList types;
    for (; !columns->IsEOF(); columns->MoveNext())
        types << columns->Field("ColumnName").StringValue() + u' ' + columns->Field("FieldType").StringValue();
    // Single and Double properties share the DOUBLE column type, although introspection tells them
    // apart.
    EXPECT_TRUE(types.contains("DatabaseVersion DOUBLE"));
    EXPECT_TRUE(types.contains("LastModification DOUBLE"));
    EXPECT_TRUE(types.contains("FirstSync BOOL"));
    EXPECT_TRUE(types.contains("ProxyPort INTEGER"));
    EXPECT_TRUE(types.contains("PwAnswer TEXT"));
    db.Close();

    // Starts with the defaults and ID 0, so 14 and "enciphered" can come only from the stored row.
    MerSettings loaded;
    ASSERT_TRUE(DBShared::LoadObject(&db, &loaded, "", true));
    EXPECT_EQ(loaded.reportdefaultday, 14);
    EXPECT_EQ(loaded.PwAnswer, "enciphered");
    EXPECT_EQ(loaded.DatabaseVersion, 3.0f);
}

TEST_F(PersistedObjectsTest, PlanAndCoreTitles)
{
    MerPlanData plan;
    EXPECT_EQ(describe(plan), (QStringList{"ID:Int64", "GettingHelp:String", "Signs:String", "StayWell:String",
                                           "Symptoms:String", "Triggers:String"}));
    EXPECT_TRUE((plan.GettingHelp + plan.Signs + plan.StayWell + plan.Symptoms + plan.Triggers).isEmpty());

    MerCoreDefine core;
    QStringList texts;
    // Reads the defaults through the meta-properties, so a title that is added, renamed or moved
    // changes the list as much as an altered text does.
    for (const QMetaProperty& p : PropertyIntrospection::Properties(&core)) {
        if (QString::fromLatin1(p.name()) != "ID")
            texts << QString::fromLatin1(p.name()) + '=' + p.read(&core).toString();
    }
    EXPECT_EQ(texts, (QStringList{
                         "AbbrCoped=Coped",
                         "AbbrMood=Mood",
                         "LabelDepress=Very Depressed",
                         "LabelElevate=Very Elevated",
                         "LabelGreat=Great Sleep",
                         "LabelMinutes=Minutes",
                         "LabelNA=N/A",
                         "LabelNo=No",
                         "LabelNotWell=Not At All Well",
                         "LabelPoor=Very Poor",
                         "LabelVeryWell=Very Well",
                         "LabelYes=Yes",
                         "Long1=Rate Your Mood Today",
                         "Long2=Rate How Well You Coped Today",
                         "Long3=Rate the Quality of Your Sleep",
                         "Long4=How Long Did You Exercise Today?",
                         "Long5=How Many Hours Did You Sleep?",
                         "Long6=Did You Take Your Medications?",
                         "Short1=Your Mood",
                         "Short2=How Coped",
                         "Short3=Sleep Quality",
                         "Short4=Exercise",
                         "Short5=Sleep Hours",
                         "Short6=Medication Taken",
                         "LabelText=",
                     }));

    // A row written before LabelText existed: the load keeps it empty, widening and saving store it.
    ASSERT_TRUE(db.Connect());
    // This table has three columns, far fewer than the class has properties, so the load meets
    // properties without a column.
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE MerCoreDefine(ID INTEGER PRIMARY KEY, Long1 TEXT, LabelNA TEXT)"));
    ASSERT_TRUE(db.SQLExecute("INSERT INTO MerCoreDefine VALUES (0, 'How are you?', 'n/a')"));
    // Closing rolls back uncommitted work, so without this commit the table and its row would be
    // gone before the load.
    ASSERT_TRUE(db.Commit());
    db.Close();
    MerCoreDefine loaded;
    // QString("") is empty but not null, which matters for the last check: the column must hold
    // empty text and not NULL.
    loaded.LabelText = "";
    ASSERT_TRUE(DBShared::LoadObject(&db, &loaded, "", true));
    EXPECT_EQ(loaded.Long1, "How are you?");
    EXPECT_EQ(loaded.LabelNA, "n/a");
    // Short1 has no column in this table, so the load leaves its default in place.
    EXPECT_EQ(loaded.Short1, "Your Mood");
    // Widening comes before saving because the table still lacks columns such as Short6 and
    // LabelText.
    ASSERT_TRUE(DBShared::CheckUpdateSchema(&db, &loaded, "", true));
    ASSERT_TRUE(DBShared::SaveObject(&db, &loaded, "", true, true));
    ASSERT_TRUE(db.Connect());
    // SQLite allows plain columns next to count(*) and takes them from a row of the group; with a
    // count of 1 that is the saved row.
    auto rs = db.SQLSelect("SELECT count(*) AS n, Short6, LabelText FROM MerCoreDefine");
    EXPECT_EQ(rs->Field("n").IntegerValue(), 1);
    EXPECT_EQ(rs->Field("Short6").StringValue(), "Medication Taken");
    EXPECT_FALSE(rs->Field("LabelText").IsNull());
}

#include "PersistedObjectsTest.moc"
