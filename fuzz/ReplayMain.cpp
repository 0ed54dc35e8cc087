// Without libFuzzer a target is a replay program: it runs every input file named on its command
// line, or found in a folder named there, once, and fails as soon as one of them does.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

QStringList InputsOf(const QString &Path)
{
    const QFileInfo Info(Path);
    if (!Info.isDir())
        return {Path};
    QStringList Files;
    const QDir Folder(Path);
    for (const QString &Name : Folder.entryList(QDir::Files, QDir::Name))
        Files.append(Folder.filePath(Name));
    return Files;
}

} // namespace

int main(int argc, char *argv[])
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int Count = 0;
    for (int Arg = 1; Arg < argc; ++Arg) {
        for (const QString &Path : InputsOf(QString::fromLocal8Bit(argv[Arg]))) {
            QFile File(Path);
            if (!File.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(Path));
                return 1;
            }
            const QByteArray Bytes = File.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(Bytes.constData()),
                                   size_t(Bytes.size()));
            ++Count;
        }
    }
    std::printf("%d inputs replayed\n", Count);
    return Count > 0 ? 0 : 1;
}
