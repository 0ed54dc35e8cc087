// The program entry: the application's look and language, then the main window, whose creation
// runs the whole login stage.
#include "Fonts.h"
#include "U_Chat.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QToolTip>
#include <QTranslator>

namespace {

constexpr int HintPause = 100;
constexpr int HintHidePause = 5000;

// A hint shows 100 ms after the mouse comes to rest.
class THintStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *Return) const override
    {
        if (Hint == SH_ToolTip_WakeUpDelay)
            return HintPause;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

// A hint stays shown for 5 seconds.
class THintDuration : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::ToolTip && Watched->isWidgetType()) {
            auto *Widget = static_cast<QWidget *>(Watched);
            if (Widget->toolTipDuration() < 0)
                Widget->setToolTipDuration(HintHidePause);
        }
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The program takes no command-line option: Qt is given the program's name alone.
    int QtArgc = argc > 0 ? 1 : 0;
    QApplication Application(QtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlenox"));
    QApplication::setStyle(new THintStyle);
    Application.installEventFilter(new THintDuration(&Application));

    QTranslator QtFrench;
    if (QtFrench.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&QtFrench);
    SubstituteMissingFonts();

    TChat Window;
    Window.show();
    return QApplication::exec();
}
