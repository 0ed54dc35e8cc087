#include "U_ReglagesSons.h"

#include "PNXOptions.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

const QString SoundEventNames[SoundEventCount] = {
    QStringLiteral("Phrase sur le salon"), QStringLiteral("Message en public"),
    QStringLiteral("Message en privé"),    QStringLiteral("Arrivée d'une personne"),
    QStringLiteral("Expulsion"),           QStringLiteral("[Admin] Message"),
    QStringLiteral("[Admin] Alerte"),
};

namespace {

// One effect per sound started; it frees itself once it has played or could not load. Without an
// audio device nothing is started: an effect would then count as playing for ever.
void PlayFileAsync(const QString &Path)
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    auto *Effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(Effect, &QSoundEffect::playingChanged, Effect, [Effect] {
        if (!Effect->isPlaying())
            Effect->deleteLater();
    });
    QObject::connect(Effect, &QSoundEffect::statusChanged, Effect, [Effect] {
        if (Effect->status() == QSoundEffect::Error)
            Effect->deleteLater();
        else if (Effect->status() == QSoundEffect::Ready)
            Effect->play();
    });
    Effect->setSource(QUrl::fromLocalFile(Path));
}

TSoundHook &SoundHook()
{
    static TSoundHook Hook;
    return Hook;
}

} // namespace

void GetSoundFile(int Event, QString &Path)
{
    Path = ReadSetting(QStringLiteral("Son_0") + QString::number(Event), QString());
}

void PlaySoundEvent(int Event)
{
    if (ReadSetting(QStringLiteral("Son"), QString()) != QLatin1String("1"))
        return;
    QString Path;
    GetSoundFile(Event, Path);
    if (Path.isEmpty())
        return;
    if (SoundHook()) {
        SoundHook()(Event, Path);
        return;
    }
    PlayFileAsync(Path);
}

void SetSoundHook(TSoundHook Hook)
{
    SoundHook() = std::move(Hook);
}
