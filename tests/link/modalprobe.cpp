// A test program of its own for tst_fixtures: its one test shows a message box, answered or not
// as the first argument says ("none": no answerer, "empty": an answerer with nothing queued,
// "answered": one answer queued), and then waits as a test would for what never comes.
#include "Dialogs.h"
#include "Modal.h"
#include "ModalAnswerer.h"

#include <QApplication>
#include <QTest>
#include <memory>

namespace {
QByteArray Mode;
}

class ModalProbe : public QObject
{
    Q_OBJECT

private slots:
    void messageBox()
    {
        std::unique_ptr<ModalAnswerer> Answerer;
        if (Mode != "none")
            Answerer = std::make_unique<ModalAnswerer>();
        if (Mode == "answered")
            Answerer->expect(mrOk);
        QCOMPARE(MessageDlg(QStringLiteral("Attention"), mtWarning, mbOK), int(mrOk));
    }
};

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    Mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("none");
    ModalProbe Probe;
    char *Args[] = {argv[0]};
    return QTest::qExec(&Probe, 1, Args);
}

#include "modalprobe.moc"
