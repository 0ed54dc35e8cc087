#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The settings file in a fresh temporary folder for the life of the object; the folder and the
// file are gone afterwards, and the settings point back at the user's configuration folder.
class TempSettings
{
public:
    TempSettings();
    ~TempSettings();
    TempSettings(const TempSettings &) = delete;
    TempSettings &operator=(const TempSettings &) = delete;

    QString folder() const { return m_dir.path(); }
    QString filePath() const;
    bool exists() const;
    // The file's bytes as they lie on disk; empty when there is no file.
    QByteArray rawBytes() const;
    // Replaces the file with exactly these bytes.
    void writeRaw(const QByteArray &bytes);
    // Stores one value in the program's section, as the program would.
    void set(const QString &key, const QString &value);
    QString get(const QString &key, const QString &defaultValue = QString()) const;

private:
    QTemporaryDir m_dir;
};
