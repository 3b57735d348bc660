/*
 * Gathers the plan's texts in memory and writes them as one row at the end. ReadData notes that
 * the reply holds a plan, ReadField files each value under its name, and Finish closes the
 * database and then saves. An empty "data" leaves m_hasPlan false, so the save is left out and the
 * reply still counts as read.
 */
#include "online/PlanReader.h"

#include "database/DBShared.h"
#include "platform/SqlDatabase.h"

namespace {

// Every line break (CR LF, CR or LF) as the program's own, LF.
QString ownLineBreaks(QString text)
{
    // The pair goes first: were the single CR replaced before it, "a\r\nb" would become "a\n\nb"
    // with an extra blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

QString PlanReader::WrongFunctionMessage(const QString&) const
{
    return QStringLiteral("An internal error has occurred. The Function name is incorrect.");
}

QString PlanReader::FailedTypeMessage(const QString& reply) const
{
    return QStringLiteral("An internal error has occurred. Failed to get Plan data. ") + ShownErrorMessage(reply);
}

DownloadReader::Step PlanReader::ReadData(const ReplyNode& data)
{
    if (!data.HasChildren())
        return Step::Go;
    m_hasPlan = true;
    return ReadPairs(data);
}

void PlanReader::ReadField(const QString& name, const ReplyNode& pair)
{
    // A record is taken whatever account the service names in it.
    if (Is(name, "plan_user_id"))
        return;
    const QString value = ownLineBreaks(pair.PairValue());
    if (Is(name, "plan_triggers"))
        m_plan.Triggers = value;
    else if (Is(name, "plan_symptoms"))
        m_plan.Symptoms = value;
    else if (Is(name, "plan_signs"))
        m_plan.Signs = value;
    else if (Is(name, "plan_stay_well"))
        m_plan.StayWell = value;
    else if (Is(name, "plan_getting_help"))
        m_plan.GettingHelp = value;
}

bool PlanReader::Finish()
{
    // Without a database there is nothing to save, which counts as success.
    if (!m_db)
        return true;
    m_db->Close();
    if (!m_hasPlan)
        return true;
    m_plan.ID = 0;
    return DBShared::SaveObject(m_db, &m_plan, QString(), true, true);
}
