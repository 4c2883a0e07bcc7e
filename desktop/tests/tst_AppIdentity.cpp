// tst_AppIdentity.cpp - how plkw presents itself to the desktop: the desktop entry's name,
// the application icon on both windows (the theme's when installed, our own otherwise),
// and command pictures drawn for a scale factor of 2.
#include "app/Application.h"
#include "window/About.h"
#include "window/CommandPictures.h"
#include "window/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The committed icon file of one size, as the package installs it.
QString DataIcon(int size) {
    return QStringLiteral("%1/data/icons/%2x%2/apps/%3.png")
        .arg(QFINDTESTDATA("../../data"))
        .arg(size)
        .arg(QLatin1String(ApplicationId))
        .replace(QLatin1String("/data/data/"), QLatin1String("/data/"));
}

// The device pixels `icon` gives for a size at a scale factor, compared premultiplied, as
// the pixmaps hold them: straight alpha would differ by rounding in the faintest pixels.
QImage Pixels(const QIcon& icon, int size, qreal scale = 1.0) {
    QImage pixels = icon.pixmap(QSize(size, size), scale)
                        .toImage()
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

// A picture file's pixels, in the same form as Pixels gives them.
QImage Loaded(const QString& path) {
    QImage pixels = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(1); // Qt reads "@2x" in a name as a scale of 2
    return pixels;
}

} // namespace

class tst_AppIdentity : public QObject {
    Q_OBJECT
  private slots:
    void DesktopEntryNameIsTheInstalledOne();
    void IconHasEverySizeDrawnNotScaled();
    void BothWindowsShowTheIcon();
    void InstalledThemeIconWins();
    void CommandPicturesAreDrawnForTwiceTheScale_data();
    void CommandPicturesAreDrawnForTwiceTheScale();
};

// The desktop matches the running window to its entry by this name, so it must be the
// name of the entry and of the AppStream component that the package installs.
void tst_AppIdentity::DesktopEntryNameIsTheInstalledOne() {
    const QString id = QString::fromLatin1(ApplicationId);
    QCOMPARE(QGuiApplication::desktopFileName(), id);
    const QString data = QFINDTESTDATA("../../data");
    QVERIFY(!data.isEmpty());
    QVERIFY(QFile::exists(data + u'/' + id + QStringLiteral(".desktop")));
    QFile metainfo(data + u'/' + id + QStringLiteral(".metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    const QByteArray text = metainfo.readAll();
    QVERIFY(text.contains("<id>" + id.toLatin1() + "</id>"));
    QVERIFY(text.contains(">" + id.toLatin1() + ".desktop</launchable>"));
}

// Without an installed theme icon (the test's platform has no theme) the window icon is
// our own, and every size comes from its own drawing, not from scaling another.
void tst_AppIdentity::IconHasEverySizeDrawnNotScaled() {
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    for (int size : IconSizes) {
        const QImage drawn = Loaded(DataIcon(size));
        QVERIFY2(!drawn.isNull(), qPrintable(DataIcon(size)));
        QCOMPARE(Pixels(icon, size), drawn);
    }
}

void tst_AppIdentity::BothWindowsShowTheIcon() {
    TMainWindow form;
    TAboutBox about(&form);
    const QImage expected = Loaded(DataIcon(16));
    QCOMPARE(Pixels(form.windowIcon(), 16), expected);
    QCOMPARE(Pixels(about.windowIcon(), 16), expected);
}

// Installed, the icon theme has the icon under our id, and that one is used (a user's
// or distribution's theme may override it).
void tst_AppIdentity::InstalledThemeIconWins() {
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QString theme = themes.filePath(QStringLiteral("hicolor"));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/32x32/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
                "[32x32/apps]\nSize=32\nType=Fixed\n");
    index.close();
    QImage red(32, 32, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    red = red.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(red.save(theme + QStringLiteral("/32x32/apps/%1.png").arg(ApplicationId)));

    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QImage shown = Pixels(ApplicationIcon(), 32);
    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldName);
    QCOMPARE(shown, red);
}

void tst_AppIdentity::CommandPicturesAreDrawnForTwiceTheScale_data() {
    QTest::addColumn<TCommand>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("Add") << TCommand::Add << "Add";
    QTest::newRow("Remove") << TCommand::Remove << "Remove";
    QTest::newRow("Create") << TCommand::Create << "Create";
    QTest::newRow("Clear") << TCommand::Clear << "Clear";
    QTest::newRow("Save") << TCommand::Save << "Save";
    QTest::newRow("Load") << TCommand::Load << "Load";
    QTest::newRow("About") << TCommand::About << "About";
    QTest::newRow("Exit") << TCommand::Exit << "Exit";
}

// A 32 x 32 button on a screen scaled by 2 gets the 64 x 64 drawing, pixel for pixel; at
// scale 1 the 32 x 32 one.
void tst_AppIdentity::CommandPicturesAreDrawnForTwiceTheScale() {
    QFETCH(TCommand, command);
    QFETCH(QString, name);
    if (CommandPicturesFromTheme()) {
        QSKIP("the desktop's icon theme supplies the command pictures");
    }
    const QIcon icon = CommandPicture(command);
    const QImage single = Loaded(QStringLiteral(":/commands/%1.png").arg(name));
    const QImage twice = Loaded(QStringLiteral(":/commands/%1@2x.png").arg(name));
    QCOMPARE(single.size(), QSize(32, 32));
    QCOMPARE(twice.size(), QSize(64, 64));
    QCOMPARE(Pixels(icon, 32, 1.0), single);
    QCOMPARE(Pixels(icon, 32, 2.0), twice);
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_AppIdentity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AppIdentity.moc"
