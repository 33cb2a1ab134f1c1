/*
 * Turns font addresses into QFont values. Resolve splits an address at '#': the part after it is
 * the family name, and the part before it is a font file in the package folder. FileOf loads that
 * file once and caches what it gave in LoadedFiles, keyed by its full path; failed loads are
 * cached too. ForControl and the QML-invokable font and family build on Resolve and add pixel size
 * and weight. SetApplicationFont lays a resolved face over the system font it captured on its
 * first call, and emits ApplicationFontChanged through the singleton only when the application
 * font really changes.
 */
#include "runtime/xaml/FontFamily.h"

#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Control.h"
#include "runtime/xaml/Markup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>

#include <filesystem>
#include <map>
#include <string>

namespace Runtime::Xaml {

namespace {

// What a font file gave when it was loaded; an empty family when it did not load.
struct LoadedFile {
    // Empty when the file did not load; Resolve takes that as the failure case.
    QStringList families;
    int weight = QFont::Normal;
};

// Font files loaded so far, by file path.
std::map<std::string, LoadedFile>& LoadedFiles()
{
    // Shared by every call with no lock; only the UI thread reaches it, since Resolve asserts that
    // thread.
    static std::map<std::string, LoadedFile> files;
    return files;
}

LoadedFile Load(const std::filesystem::path& file)
{
    const QString fileName = QString::fromStdString(file.string());
    // A negative id means the database rejected the file; the empty result is cached by FileOf, so
    // this warning appears once per file.
    const int id = QFontDatabase::addApplicationFont(fileName);
    if (id < 0) {
        qWarning("Font file %s does not load; the system's fonts stand in", file.string().c_str());
        return {};
    }
    LoadedFile loaded;
    loaded.families = QFontDatabase::applicationFontFamilies(id);
    // The font database's weight for the file's style ("Medium"), which reads the file's
    // style as well as its weight class; the weight class alone when it has none.
    const QRawFont raw(fileName, 12);
    // Without a readable raw font or a family, the weight stays QFont::Normal.
    if (raw.isValid() && !loaded.families.isEmpty()) {
        const int weight = QFontDatabase::weight(loaded.families.first(), raw.styleName());
        // QFontDatabase::weight gives a negative value when it does not know the style, so the
        // file's weight class is used instead.
        loaded.weight = weight >= 0 ? weight : raw.weight();
    }
    return loaded;
}

LoadedFile FileOf(const std::string& packagePath)
{
    std::filesystem::path file;
    try {
        // A path that cannot be combined returns an empty result that is not cached, so each later
        // lookup of that address tries again and warns again.
        file = StorageAddress::Combine(StorageRoots::PackageFolder(), packagePath, true);
    } catch (const std::exception& e) {
        qWarning("Font address %s is not a package path: %s", packagePath.c_str(), e.what());
        return {};
    }
    auto& files = LoadedFiles();
    if (const auto it = files.find(file.string()); it != files.end())
        return it->second;
    // The load result is stored whether or not it succeeded, so a bad file is never loaded twice.
    return files.emplace(file.string(), Load(file)).first->second;
}

} // namespace

FontFamily& FontFamily::Instance()
{
    static FontFamily instance;
    return instance;
}

QFont FontFamily::ForControl(const Control& control)
{
    QFont font = Resolve(control.FontFamily().toStdString());
    // A size of zero or less leaves the pixel size unset; 12.6 rounds to 13.
    if (control.FontSize() > 0)
        font.setPixelSize(qRound(control.FontSize()));
    // A normal weight keeps whatever weight Resolve took from the font file.
    if (control.FontWeight() != QFont::Normal)
        font.setWeight(static_cast<QFont::Weight>(control.FontWeight()));
    return font;
}

QFont FontFamily::Resolve(std::string_view source)
{
    AssertUiThread();
    // This is whatever SetApplicationFont last installed.
    if (source.empty())
        return QGuiApplication::font();
    const auto hash = source.find('#');
    const std::string_view name = hash == std::string_view::npos ? source : source.substr(hash + 1);
    QFont font;
    font.setFamilies({QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))});
    font.setWeight(QFont::Normal);   // the family's own, never the application font's
    if (hash == std::string_view::npos)
        return font;
    std::string path = Markup::PathOf(source.substr(0, hash));
    // Leading slashes are stripped so the path combines under the package folder: "/Assets/X.ttf"
    // becomes "Assets/X.ttf".
    path.erase(0, path.find_first_not_of('/'));
    const LoadedFile file = FileOf(path);
    // The file gave nothing, so the named family is left to the system's font matching.
    if (file.families.isEmpty())
        return font;
    // When the file lacks the named family, its first family stands in; the file's weight applies
    // in both cases.
    if (!file.families.contains(font.family()))
        font.setFamilies({file.families.first()});
    font.setWeight(static_cast<QFont::Weight>(file.weight));
    return font;
}

void FontFamily::SetApplicationFont(std::string_view source)
{
    AssertUiThread();
    // The system's choice, kept from before the first change.
    static const QFont systemFont = QGuiApplication::font();
    QFont font = systemFont;
    if (!source.empty()) {
        const QFont face = Resolve(source);
        font.setFamilies(face.families());
        font.setWeight(face.weight());
    }
    // An unchanged font emits nothing, so controls are not told to refresh.
    if (font == QGuiApplication::font())
        return;
    QGuiApplication::setFont(font);
    emit Instance().ApplicationFontChanged();
}

QFont FontFamily::font(const QString& source, qreal pixelSize) const
{
    QFont font = Resolve(source.toStdString());
    // As in ForControl, a size of zero or less leaves the pixel size unset.
    if (pixelSize > 0)
        font.setPixelSize(qRound(pixelSize));
    return font;
}

QString FontFamily::family(const QString& source) const { return Resolve(source.toStdString()).family(); }

} // namespace Runtime::Xaml
