// Built only into the test variant of the program: when QUORVANE_TEST_TRANSLATION_FILE names a
// file, the running program writes there, every tenth of a second from the moment its
// application object exists, the texts Qt's own dialogs would show it now: the accept button
// of the folder dialog and the label of the file dialog's folder box, as Qt translates them in
// this program (in Chinese once its translation is installed, in English without).
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {

void startTranslationProbe()
{
    const QString path = qEnvironmentVariable("QUORVANE_TEST_TRANSLATION_FILE");
    if (path.isEmpty())
        return;
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [path] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const QStringList texts{QCoreApplication::translate("QFileDialog", "&Choose"),
                                QCoreApplication::translate("QFileDialog", "Look in:")};
        file.write(texts.join('\n').toUtf8());
        file.commit();
    });
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startTranslationProbe)
