#include "app/Module1.h"
#include "app_ui/ReportingErrors.h"
#include "launcher/App.h"
#include "picture_files/PictureFileIO.h"

#include <QTimer>

int main(int argc, char **argv)
{
    // Before the application starts its threads: it sets the environment and libtiff's handlers.
    SetUpPictureReaders();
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
