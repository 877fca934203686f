// The photo-service stand-in as a program, for trying the client without an account: serves a
// generated sample job and prints the three base addresses as environment lines, then runs until
// it is killed.
//
//   vemitra-gp-standin [--port N] [--user NAME] [--password TEXT]
#include "GpStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vemitra-gp-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the photo service."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0: a free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Account name."),
                                        QStringLiteral("name"), QStringLiteral("demo"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Account password."),
                                            QStringLiteral("text"), QStringLiteral("demo"));
    parser.addOptions({portOption, userOption, passwordOption});
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    GpStandIn standIn;
    standIn.SetAccount(parser.value(userOption), parser.value(passwordOption));
    const GpSampleJob sample = standIn.AddSampleJob();
    if (!standIn.Start(quint16(port))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

    QTextStream out(stdout);
    for (const QString& line : standIn.EnvLines())
        out << line << '\n';
    out.flush();
    std::fprintf(stderr, "Photo-service stand-in on 127.0.0.1:%u, account %s, sample job %lld.\n",
                 unsigned(standIn.Port()), qPrintable(parser.value(userOption)), sample.JobId);
    return app.exec();
}
