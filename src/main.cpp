#include "app/Module1.h"
#include "app_ui/ReportingErrors.h"
#include "launcher/App.h"

#include <QTimer>

int main(int argc, char **argv)
{
    Module1::ResetGlobals();
    class App app(argc, argv);
    const QStringList documents = app.arguments().mid(1);
    // Start-up runs inside the event loop, so that an error in it reaches the error report.
    QTimer::singleShot(0, &app, Reporting([&app, documents] {
                           app.Open();
                           for (const QString &document : documents)
                               app.OpenDocument(document);
                       }));
    return app.exec();
}
