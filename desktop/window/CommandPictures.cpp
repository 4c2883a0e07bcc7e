// CommandPictures.cpp - the 32 x 32 pictures of the main window's commands, and the
// application icon.
#include "window/CommandPictures.h"

#include "app/Application.h"

#include <QPixmap>
#include <array>
#include <initializer_list>

namespace {

struct TCommandPicture {
    const char* resource;                     // the program's own picture
    std::initializer_list<const char*> theme; // icon-theme names, first found wins
};

// Indexed by TCommand.
const std::array<TCommandPicture, 8> Pictures{{
    {":/commands/Add.png", {"list-add"}},
    {":/commands/Remove.png", {"list-remove"}},
    {":/commands/Create.png", {"document-export", "application-pdf", "document-send"}},
    {":/commands/Clear.png", {"edit-clear-all", "edit-clear"}},
    {":/commands/Save.png", {"document-save"}},
    {":/commands/Load.png", {"document-open"}},
    {":/commands/About.png", {"help-about"}},
    {":/commands/Exit.png", {"application-exit"}},
}};

constexpr int PictureSize = 32;

// A theme picture drawn from a size of at least 32 x 32 and reduced to exactly that, so
// that no button gets a smaller or blurred picture. Themes often offer 24 and 48 only,
// and Qt would pick 24 for a 32 request; an SVG without Qt's SVG plugin draws nothing.
QIcon ThemePicture(const TCommandPicture& picture) {
    for (const char* name : picture.theme) {
        const QString themeName = QString::fromLatin1(name);
        if (!QIcon::hasThemeIcon(themeName)) {
            continue;
        }
        const QIcon icon = QIcon::fromTheme(themeName);
        QSize source(PictureSize, PictureSize); // scalable pictures list no sizes
        const QList<QSize> sizes = icon.availableSizes();
        if (!sizes.isEmpty()) {
            source = QSize();
            for (const QSize& size : sizes) {
                if (size.width() >= PictureSize && size.height() >= PictureSize &&
                    (source.isEmpty() || size.width() < source.width())) {
                    source = size;
                }
            }
        }
        if (source.isEmpty()) {
            continue;
        }
        const QPixmap pixmap = icon.pixmap(source);
        if (pixmap.width() < PictureSize || pixmap.height() < PictureSize) {
            continue;
        }
        return QIcon(
            pixmap.scaled(PictureSize, PictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return {};
}

bool ThemeHasEveryPicture() {
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        return false;
    }
    for (const TCommandPicture& picture : Pictures) {
        if (ThemePicture(picture).isNull()) {
            return false;
        }
    }
    return true;
}

} // namespace

// The pictures live in a static library, so their resource registers itself only when
// asked to; Q_INIT_RESOURCE must stand outside any namespace.
static void RegisterCommandPictures() {
    Q_INIT_RESOURCE(resources);
}

static void RegisterPicturesOnce() {
    static const bool registered = (RegisterCommandPictures(), true);
    (void)registered;
}

bool CommandPicturesFromTheme() {
    static const bool fromTheme = ThemeHasEveryPicture();
    return fromTheme;
}

QIcon CommandPicture(TCommand command) {
    RegisterPicturesOnce();
    const TCommandPicture& picture = Pictures[size_t(command)];
    if (CommandPicturesFromTheme()) {
        return ThemePicture(picture);
    }
    // Both sizes named outright: Qt looks for an "@2x" file by itself only when the
    // screen's scale factor is 2 or more at the moment the icon is made.
    const QString resource = QString::fromLatin1(picture.resource);
    QIcon icon;
    icon.addFile(resource, QSize(PictureSize, PictureSize));
    icon.addFile(QString(resource).replace(QLatin1String(".png"), QLatin1String("@2x.png")),
                 QSize(2 * PictureSize, 2 * PictureSize));
    return icon;
}

QIcon ApplicationIcon() {
    RegisterPicturesOnce();
    QIcon own;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        own.addFile(QStringLiteral(":/icon/%1.png").arg(size), QSize(size, size));
    }
    return QIcon::fromTheme(QString::fromLatin1(ApplicationId), own);
}
