// The stand-in online service, started by hand to try the sync wizard:
//   merrowin-standin-sync [--port N] [--store FILE] [--account NAME:PASSWORD[:EMAIL]]...
//                         [--fault FUNCTION=KIND[:TIMES]]... [--cert FILE --key FILE]
//                         [--research-messages]
// It prints its address; point the program at it by writing that address into the support
// folder's "OnlineServiceAddress", and make the program trust the certificate it uses.
#include "StandInService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Turns the command line into a configured service, then serves until the event loop ends. The
// options are applied in a fixed order: store, accounts, faults, research messages, and only then
// the listening socket, so a bad argument ends the program before a port is taken. The exit code
// is 1 when the store or the listening fails and 2 when an account or a fault is malformed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A stand-in of Merrowin's online service on 127.0.0.1 over HTTPS."));
    parser.addHelpOption();
    // Needs the application object above; the default certificate and key are looked up beside the
    // executable, whatever the working directory.
    const QString here = QCoreApplication::applicationDirPath();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The port (default 8443; 0: any free one)."),
                                  QStringLiteral("N"), QStringLiteral("8443"));
    const QCommandLineOption store(QStringLiteral("store"), QStringLiteral("Keep the accounts in this file."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Make an account."),
                                     QStringLiteral("NAME:PASSWORD[:EMAIL]"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Break an operation (refuse, 500, drop, cutoff, garble, wrongfunction, notype, delay, endless), "
                       "TIMES times (default 1; -1 always)."),
        QStringLiteral("FUNCTION=KIND[:TIMES]"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("The certificate (PEM)."),
                                  QStringLiteral("FILE"), QDir(here).filePath(QStringLiteral("standin-sync-cert.pem")));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Its private key (PEM)."),
                                 QStringLiteral("FILE"), QDir(here).filePath(QStringLiteral("standin-sync-key.pem")));
    const QCommandLineOption messages(
        QStringLiteral("research-messages"),
        QStringLiteral("Hold three research messages: two unread, and a read one with a link and a script."));
    parser.addOptions({port, store, account, fault, cert, key, messages});
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    StandInService service;
    QString error;
    if (parser.isSet(store) && !service.UseStore(parser.value(store), &error)) {
        err << "The store cannot be read: " << error << Qt::endl;
        return 1;
    }
    for (const QString& a : parser.values(account)) {
        // Every colon splits, so neither a name nor a password can contain one: "ann:a:b" gives
        // the password "a" and the email "b".
        const QStringList parts = a.split(QLatin1Char(':'));
        if (parts.size() < 2) {
            err << "An account is NAME:PASSWORD[:EMAIL]." << Qt::endl;
            return 2;
        }
        // value(2) yields an empty email when the third part is absent, where at(2) would be out
        // of range.
        service.AddAccount(parts.at(0), parts.at(1), parts.value(2));
    }
    // The lookup is case-sensitive. A kind added here also belongs in the help text of --fault,
    // which lists them by hand.
    static const QMap<QString, StandInService::Fault> kinds = {
        {"refuse", StandInService::Fault::Refuse},  {"500", StandInService::Fault::Status},
        {"drop", StandInService::Fault::Drop},      {"cutoff", StandInService::Fault::CutOff},
        {"garble", StandInService::Fault::Garble},  {"wrongfunction", StandInService::Fault::WrongFunction},
        {"notype", StandInService::Fault::NoType},  {"delay", StandInService::Fault::Delay},
        {"endless", StandInService::Fault::Endless}};
    for (const QString& f : parser.values(fault)) {
        const QString function = f.section(QLatin1Char('='), 0, 0);
        // Takes all that follows the first "=": "*=delay:3" gives the function "*" and the parts
        // "delay" and "3". Without a "=" the kind is an empty string, which the table lacks, so
        // the check below rejects it.
        const QStringList kind = f.section(QLatin1Char('='), 1).split(QLatin1Char(':'));
        if (function.isEmpty() || !kinds.contains(kind.value(0))) {
            err << "Unknown fault: " << f << Qt::endl;
            return 2;
        }
        StandInService::FaultSpec spec;
        spec.fault = kinds.value(kind.value(0));
        spec.times = kind.size() > 1 ? kind.at(1).toInt() : 1;
        // Set whatever the kind, though only Delay uses it: five seconds. The status keeps its
        // default of 500, which the kind "500" relies on.
        spec.delayMs = 5000;
        service.SetFault(function, spec);
    }
    if (parser.isSet(messages)) {
        service.AddResearchMessage(QStringLiteral("101"), QStringLiteral("<b>A study of sleep and mood</b>"),
                                   QStringLiteral("<p>Researchers are looking for diary keepers who sleep badly.</p>"),
                                   QStringLiteral("<p><i>Sent to you anonymously.</i></p>"));
        service.AddResearchMessage(QStringLiteral("102"), QStringLiteral("<b>Exercise and anxiety</b>"),
                                   QStringLiteral("<p>A short survey of ten questions.</p>"), QString());
        // If a viewer runs the script, the page turns red and navigates away, so it shows at once.
        // The final true makes this the read message.
        service.AddResearchMessage(
            QStringLiteral("103"), QStringLiteral("<b>Thank you</b>"),
            QStringLiteral("<p>Read more on <a href=\"https://www.example.org/study\">the study's page</a>.</p>"
                           "<script>document.body.style.background = 'red'; location.href = 'https://www.example.org/"
                           "script';</script>"),
            QString(), true);
    }
    if (!service.Listen(parser.value(cert), parser.value(key), quint16(parser.value(port).toUInt()), &error)) {
        err << "The stand-in cannot listen: " << error << Qt::endl;
        return 1;
    }
    // Printed after listening, since port 0 gets its real number only then; Qt::endl flushes the
    // line before exec() blocks.
    out << "Stand-in online service at " << service.BaseAddress().toString() << Qt::endl;
    return app.exec();
}
