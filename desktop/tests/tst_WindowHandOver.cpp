// tst_WindowHandOver.cpp - one window per user: real plkw processes meet on a private
// session bus that each test starts (and stops) itself, so the tests run the same on a
// machine without one.
#include "app/WindowHandOver.h"

#include "app/Application.h"
#include "list/ImageListView.h"
#include "window/About.h"
#include "window/MainWindow.h"

#include <QBuffer>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <ftw.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char BusConnectionName[] = "tst_WindowHandOver";
constexpr int ProcessTimeoutMs = 30000;

// A real JPEG of 4 x 4 pixels, written through stdio so that any name keeps its bytes.
void WriteJpeg(const QByteArray& path) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "JPG"));
    FILE* file = std::fopen(path.constData(), "wb");
    QVERIFY(file != nullptr);
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    QCOMPARE(std::fclose(file), 0);
    QCOMPARE(written, size_t(bytes.size()));
}

// Removes the folder `path` and all it holds, whatever bytes the names have (QDir cannot
// remove a name that is not UTF-8).
void RemoveTree(const QByteArray& path) {
    ::nftw(
        path.constData(),
        [](const char* name, const struct stat*, int, FTW*) {
            return std::remove(name) == 0 ? 0 : -1;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// A line that plkw logs with pagelark.handover.debug on.
QByteArray LogLine(const QByteArray& text) {
    return "pagelark.handover: " + text + "\n";
}

} // namespace

class tst_WindowHandOver : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void FileUrisKeepEveryByte_data();
    void FileUrisKeepEveryByte();
    void ALaterPlkwHandsItsEntriesToTheWindow_data();
    void ALaterPlkwHandsItsEntriesToTheWindow();
    void ANewWindowKeepsApart();
    void AWindowStillStartingTakesTheEntriesOnceItsLoopRuns();
    void TwoPlkwStartedAtOnceGiveOneWindow();
    void AWindowThatDoesNotAnswerGetsTheEntryOnlyOnce();
    void AStoppedWindowGetsTheEntryWhenItRunsAgain();
    void AWindowThatEndsWithoutAnsweringLeavesTheName();
    void AnotherUserCannotReachOrTakeTheWindow_data();
    void AnotherUserCannotReachOrTakeTheWindow();
    void ABusOfAnotherUserRefusesPlkw();
    void WithoutABusEachPlkwHasItsOwnWindow_data();
    void WithoutABusEachPlkwHasItsOwnWindow();

  private:
    QByteArray Path(const char* name) const { return QFile::encodeName(dir->filePath(name)); }
    // Starts a private session bus of `uid` listening in `folder`; its address.
    QString StartBus(const QString& folder, uid_t uid = 0);
    // The test's own window, owning the name on the private bus through `service`.
    void OwnTheName();
    QByteArrayList Entries() const {
        return form->findChild<TImageListView*>(QStringLiteral("imageList"))->Model().StringList();
    }
    // A real plkw on the private bus (or with `environment` changed), logging its decisions.
    QProcess* StartPlkw(const QStringList& arguments,
                        const std::map<QString, QString>& environment = {});
    // Everything that `plkw` printed so far (standard output and error).
    QByteArray Output(QProcess* plkw);
    // Waits, without running this process's event loop, until `plkw` printed `text`.
    bool WaitBlockingFor(QProcess* plkw, const QByteArray& text);

    std::unique_ptr<QTemporaryDir> dir;
    QList<QProcess*> buses;
    QString address; // of the bus that init() started
    QList<QProcess*> started;
    std::map<QProcess*, QByteArray> output;
    std::unique_ptr<TMainWindow> form;
    std::unique_ptr<TWindowService> service;
};

void tst_WindowHandOver::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->filePath("config"));
    TApplication::Instance()->ShowErrorBox = [](const QString& caption, const QString& text) {
        QFAIL(qPrintable(caption + QStringLiteral(": ") + text));
    };
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("bus")));
    address = StartBus(dir->filePath(QStringLiteral("bus")));
    QVERIFY(!address.isEmpty());
}

void tst_WindowHandOver::cleanup() {
    for (QProcess* plkw : started) {
        if (plkw->state() != QProcess::NotRunning) {
            ::kill(pid_t(plkw->processId()), SIGCONT);
            plkw->kill();
            plkw->waitForFinished(ProcessTimeoutMs);
        }
        delete plkw;
    }
    started.clear();
    output.clear();
    service.reset();
    form.reset();
    AboutBox = nullptr;
    QDBusConnection::disconnectFromBus(QString::fromLatin1(BusConnectionName));
    for (QProcess* bus : buses) {
        bus->terminate();
        if (!bus->waitForFinished(ProcessTimeoutMs)) {
            bus->kill();
            bus->waitForFinished(ProcessTimeoutMs);
        }
        delete bus;
    }
    buses.clear();
    dir->setAutoRemove(false);
    RemoveTree(QFile::encodeName(dir->path()));
    QVERIFY(!QFile::exists(dir->path()));
    dir.reset();
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
}

QString tst_WindowHandOver::StartBus(const QString& folder, uid_t uid) {
    auto* bus = new QProcess;
    buses.append(bus);
    QStringList arguments = {QStringLiteral("dbus-daemon"),
                             QStringLiteral("--session"),
                             QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"),
                             QStringLiteral("--address=unix:dir=") + folder,
                             QStringLiteral("--print-address=1")};
    if (uid != 0) {
        const QString id = QString::number(uid);
        arguments = QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                QStringLiteral("--clear-groups")} +
                    arguments;
        bus->start(QStringLiteral("setpriv"), arguments);
    } else {
        bus->start(arguments.takeFirst(), arguments);
    }
    bus->setStandardErrorFile(QProcess::nullDevice());
    if (!bus->waitForStarted(ProcessTimeoutMs)) {
        qWarning("dbus-daemon does not start (scripts/setup.sh --tests installs it)");
        return {};
    }
    while (!bus->canReadLine() && bus->waitForReadyRead(ProcessTimeoutMs)) {
    }
    return QString::fromLatin1(bus->readLine().trimmed());
}

void tst_WindowHandOver::OwnTheName() {
    form = std::make_unique<TMainWindow>();
    AboutBox = new TAboutBox(form.get());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QDBusConnection bus =
        QDBusConnection::connectToBus(address, QString::fromLatin1(BusConnectionName));
    QVERIFY(bus.isConnected());
    service = std::make_unique<TWindowService>();
    connect(service.get(), &TWindowService::HandedOver, form.get(),
            [this](const THandOver& handOver) {
                form->AddHandedOver(handOver.Entries, handOver.LeftOut);
            });
    QCOMPARE(service->Claim(bus), TWindowService::TClaim::Owned);
}

QProcess* tst_WindowHandOver::StartPlkw(const QStringList& arguments,
                                        const std::map<QString, QString>& environment) {
    auto* plkw = new QProcess;
    started.append(plkw);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    variables.insert(QStringLiteral("QT_LOGGING_RULES"),
                     QStringLiteral("pagelark.handover.debug=true"));
    variables.insert(QStringLiteral("HOME"), dir->path());
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), dir->filePath(QStringLiteral("config")));
    variables.remove(QStringLiteral("DISPLAY"));
    variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const auto& [name, value] : environment) {
        if (value.isNull()) {
            variables.remove(name);
        } else {
            variables.insert(name, value);
        }
    }
    plkw->setProcessEnvironment(variables);
    plkw->setProcessChannelMode(QProcess::MergedChannels);
    plkw->setWorkingDirectory(dir->path());
    plkw->start(QStringLiteral(PLKW_PATH), arguments);
    return plkw;
}

QByteArray tst_WindowHandOver::Output(QProcess* plkw) {
    return output[plkw] += plkw->readAll();
}

bool tst_WindowHandOver::WaitBlockingFor(QProcess* plkw, const QByteArray& text) {
    while (!Output(plkw).contains(text)) {
        if (!plkw->waitForReadyRead(ProcessTimeoutMs)) {
            return Output(plkw).contains(text);
        }
    }
    return true;
}

// What the window hands on and takes back: every byte of a name, and nothing but the full
// paths of local files of the form it writes.
void tst_WindowHandOver::FileUrisKeepEveryByte_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("uri");
    QTest::newRow("plain") << QByteArray("/p/a.jpg") << QStringLiteral("file:///p/a.jpg");
    QTest::newRow("blank, percent, hash, question mark")
        << QByteArray("/p/a b%#?.jpg") << QStringLiteral("file:///p/a%20b%25%23%3F.jpg");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("/p/\xe9\xff\x01.jpg") << QStringLiteral("file:///p/%E9%FF%01.jpg");
}

void tst_WindowHandOver::FileUrisKeepEveryByte() {
    QFETCH(QByteArray, path);
    QFETCH(QString, uri);
    QCOMPARE(FileUri(path), uri);
    QCOMPARE(PathOfFileUri(uri), std::optional<QByteArray>(path));
    // Another sender's forms: characters beyond ASCII as they stand, lower-case escapes.
    QCOMPARE(PathOfFileUri(QStringLiteral("file:///p/caf\u00e9 %c3%a9.jpg")),
             std::optional<QByteArray>("/p/caf\xc3\xa9 \xc3\xa9.jpg"));
    for (const char* other :
         {"", "file:", "file://", "file:relative.jpg", "file://host/p/a.jpg", "http://host/p/a.jpg",
          "file:///p/a%00b.jpg", "file:///p/a.jpg#x", "file:///p/a.jpg?x"}) {
        QVERIFY2(!PathOfFileUri(QString::fromLatin1(other)), other);
    }
}

// A later plkw (a real process) hands its entries to the window that owns the name, which
// adds them at the end of its list and says how many, and ends with status 0. A folder gives
// its JPEG files, names of any bytes included; a name that is no JPEG is left out and
// counted. Without names the window only comes to the front.
void tst_WindowHandOver::ALaterPlkwHandsItsEntriesToTheWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArrayList>("added");     // names in the test's folder
    QTest::addColumn<QString>("statusAfterStart"); // empty: unchanged
    QTest::newRow("files, a folder and a name left out")
        << QStringList{"two.jpg", "notes.txt", "ONE", "set"}
        << QByteArrayList{"two.jpg", "one.jpg", "set/b\xe9 100%#?.jpg"}
        << QStringLiteral("4 Images are ready to export; 1 name left out; 3 Images added");
    QTest::newRow("no names: the window comes to the front")
        << QStringList{} << QByteArrayList{} << QString();
    QTest::newRow("names that are all left out")
        << QStringList{"notes.txt", "missing.jpg"} << QByteArrayList{}
        << QStringLiteral("1 Image is ready to export; 2 names left out; 0 Images added");
}

void tst_WindowHandOver::ALaterPlkwHandsItsEntriesToTheWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, added);
    QFETCH(QString, statusAfterStart);
    OwnTheName();
    WriteJpeg(Path("one.jpg"));
    WriteJpeg(Path("two.jpg"));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("set")));
    WriteJpeg(Path("set") + "/b\xe9 100%#?.jpg");
    QFile notes(dir->filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a picture") > 0);
    notes.close();
    form->AddEntries({Path("old.jpg")});
    const QString status = form->StatusText();
    arguments.replaceInStrings(QStringLiteral("ONE"), dir->filePath(QStringLiteral("one.jpg")));

    QProcess* plkw = StartPlkw(arguments);
    QTRY_VERIFY_WITH_TIMEOUT(plkw->state() == QProcess::NotRunning, ProcessTimeoutMs);
    QCOMPARE(plkw->exitStatus(), QProcess::NormalExit);
    QCOMPARE(plkw->exitCode(), 0);
    QByteArrayList expected = {Path("old.jpg")};
    for (const QByteArray& name : added) {
        expected.append(QFile::encodeName(dir->path()) + "/" + name);
    }
    QCOMPARE(Entries(), expected);
    QCOMPARE(form->StatusText(), statusAfterStart.isEmpty() ? status : statusAfterStart);
    QVERIFY2(!Output(plkw).contains("owns"), Output(plkw).constData());
}

// --new-window: a window of its own, which neither hands over nor takes the name.
void tst_WindowHandOver::ANewWindowKeepsApart() {
    OwnTheName();
    WriteJpeg(Path("two.jpg"));
    QProcess* apart = StartPlkw({QStringLiteral("--new-window"), QStringLiteral("two.jpg")});
    QTRY_VERIFY_WITH_TIMEOUT(Output(apart).contains(LogLine("--new-window: a window of its own")),
                             ProcessTimeoutMs);
    QCOMPARE(apart->state(), QProcess::Running);
    QVERIFY2(!Output(apart).contains("handing") && !Output(apart).contains("owns"),
             Output(apart).constData());
    QCOMPARE(Entries(), QByteArrayList{});
}

// The race of two starts at the moment it matters: the window owns the name but its event
// loop does not run yet. A later plkw's call waits for it, and is answered once it runs.
void tst_WindowHandOver::AWindowStillStartingTakesTheEntriesOnceItsLoopRuns() {
    OwnTheName();
    form->AddEntries({Path("own.jpg")});
    WriteJpeg(Path("later.jpg"));
    QProcess* plkw = StartPlkw({QStringLiteral("later.jpg")});
    // Blocking waits: this window's loop runs only from the QTRY below.
    QVERIFY(WaitBlockingFor(plkw, "handing 1 entries over to"));
    QCOMPARE(plkw->state(), QProcess::Running);
    QCOMPARE(Entries(), QByteArrayList{Path("own.jpg")});
    QTRY_VERIFY_WITH_TIMEOUT(plkw->state() == QProcess::NotRunning, ProcessTimeoutMs);
    QCOMPARE(plkw->exitCode(), 0);
    QCOMPARE(Entries(), (QByteArrayList{Path("own.jpg"), Path("later.jpg")}));
}

// Two plkw started at the same moment, each with a file, several times: one owns the name
// and shows both entries, the other hands its entry over and ends with status 0.
void tst_WindowHandOver::TwoPlkwStartedAtOnceGiveOneWindow() {
    WriteJpeg(Path("a.jpg"));
    WriteJpeg(Path("b.jpg"));
    for (int round = 0; round < 3; ++round) {
        QProcess* first = StartPlkw({QStringLiteral("a.jpg")});
        QProcess* second = StartPlkw({QStringLiteral("b.jpg")});
        QTRY_VERIFY_WITH_TIMEOUT(first->state() == QProcess::NotRunning ||
                                     second->state() == QProcess::NotRunning,
                                 ProcessTimeoutMs);
        QProcess* ended = first->state() == QProcess::NotRunning ? first : second;
        QProcess* window = ended == first ? second : first;
        QCOMPARE(ended->exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended->exitCode(), 0);
        QVERIFY2(!Output(ended).contains("owns"), Output(ended).constData());
        QTRY_VERIFY_WITH_TIMEOUT(
            Output(window).contains(LogLine("took 1 entries; the list holds 2")), ProcessTimeoutMs);
        QCOMPARE(Output(window).count("this window owns example.pagelark.Pagelark"), 1);
        QCOMPARE(window->state(), QProcess::Running);
        window->kill();
        QVERIFY(window->waitForFinished(ProcessTimeoutMs));
    }
}

// A window that does not answer in time (its loop blocked here): the later plkw says so on
// standard error and ends with status 1, opening no window; once the loop runs, the window
// has the entry, once.
void tst_WindowHandOver::AWindowThatDoesNotAnswerGetsTheEntryOnlyOnce() {
    OwnTheName();
    WriteJpeg(Path("late.jpg"));
    QProcess* plkw = StartPlkw({QStringLiteral("late.jpg")});
    QVERIFY(plkw->waitForFinished(ProcessTimeoutMs)); // blocks this window's loop
    QCOMPARE(plkw->exitStatus(), QProcess::NormalExit);
    QCOMPARE(plkw->exitCode(), 1);
    QVERIFY2(Output(plkw).contains("\n" + NoAnswerText()), Output(plkw).constData());
    QCOMPARE(NoAnswerText(), QByteArray("plkw: the Pagelark window that runs did not answer within "
                                        "5 seconds; it adds the files if it answers later\n"));
    QVERIFY(!Output(plkw).contains("owns"));
    QCOMPARE(Entries(), QByteArrayList{});
    QTRY_COMPARE(Entries(), QByteArrayList{Path("late.jpg")});
}

// The same with real processes: the first window stopped with SIGSTOP. The later plkw
// reports and ends with status 1; after SIGCONT the first window takes the entry, and the
// later plkw never had a window.
void tst_WindowHandOver::AStoppedWindowGetsTheEntryWhenItRunsAgain() {
    WriteJpeg(Path("a.jpg"));
    WriteJpeg(Path("b.jpg"));
    QProcess* first = StartPlkw({QStringLiteral("a.jpg")});
    QTRY_VERIFY_WITH_TIMEOUT(Output(first).contains("this window owns"), ProcessTimeoutMs);
    QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
    QProcess* second = StartPlkw({QStringLiteral("b.jpg")});
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, ProcessTimeoutMs);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);
    QVERIFY2(Output(second).contains("pagelark.handover: handing 1 entries over to :") &&
                 Output(second).endsWith(NoAnswerText()),
             Output(second).constData());
    QVERIFY(!Output(second).contains("owns"));
    QCOMPARE(::kill(pid_t(first->processId()), SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Output(first).contains(LogLine("took 1 entries; the list holds 2")),
                             ProcessTimeoutMs);
    QCOMPARE(first->state(), QProcess::Running);
}

// A window that ends while a later plkw waits for its answer took nothing: the later plkw
// owns the name then and shows its entries itself.
void tst_WindowHandOver::AWindowThatEndsWithoutAnsweringLeavesTheName() {
    WriteJpeg(Path("a.jpg"));
    WriteJpeg(Path("b.jpg"));
    QProcess* first = StartPlkw({QStringLiteral("a.jpg")});
    QTRY_VERIFY_WITH_TIMEOUT(Output(first).contains("this window owns"), ProcessTimeoutMs);
    QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
    QProcess* second = StartPlkw({QStringLiteral("b.jpg")});
    QTRY_VERIFY_WITH_TIMEOUT(Output(second).contains("handing 1 entries over to"),
                             ProcessTimeoutMs);
    first->kill();
    QVERIFY(first->waitForFinished(ProcessTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(Output(second).contains("this window owns example.pagelark.Pagelark"),
                             ProcessTimeoutMs);
    QCOMPARE(second->state(), QProcess::Running);
    QVERIFY(!Output(second).contains("did not answer"));
}

// Another user (uid 65534) on the window's bus: the bus lets it neither call the window nor
// ask for its name; the same commands as the bus's own user show what they would do.
void tst_WindowHandOver::AnotherUserCannotReachOrTakeTheWindow_data() {
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QStringList>("call");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("answer"); // in the output of a call that was let through
    const QStringList introspect = {"--dest=example.pagelark.Pagelark", WindowObjectPath,
                                    "org.freedesktop.DBus.Introspectable.Introspect"};
    const QStringList requestName = {"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus.RequestName",
                                     "string:example.pagelark.Pagelark", "uint32:4"};
    QTest::newRow("the user: the window's methods")
        << 0U << introspect << 0 << QByteArray("<method name=\"Open\">");
    QTest::newRow("the user: the name has an owner")
        << 0U << requestName << 0 << QByteArray("uint32 3");
    QTest::newRow("another user: no call") << 65534U << introspect << 1 << QByteArray();
    QTest::newRow("another user: not the name") << 65534U << requestName << 1 << QByteArray();
}

void tst_WindowHandOver::AnotherUserCannotReachOrTakeTheWindow() {
    QFETCH(uint, uid);
    QFETCH(QStringList, call);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, answer);
    // Only the bus may refuse: its socket is open to every user.
    QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ExeGroup |
                                                   QFile::ExeOther));
    OwnTheName();
    const QString owner = QDBusConnection(QString::fromLatin1(BusConnectionName)).baseService();

    const QString id = QString::number(uid);
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("setpriv"),
                 QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                             QStringLiteral("--clear-groups"), QStringLiteral("dbus-send"),
                             QStringLiteral("--bus=") + address, QStringLiteral("--print-reply")} +
                     call);
    QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, ProcessTimeoutMs);
    const QByteArray printed = client.readAll();
    QCOMPARE(client.exitCode(), exitCode);
    if (exitCode == 0) {
        QVERIFY2(printed.contains(answer), printed.constData());
    } else {
        QVERIFY2(printed.contains("Failed to register on connection"), printed.constData());
    }
    const QDBusConnection bus(QString::fromLatin1(BusConnectionName));
    QCOMPARE(bus.interface()->serviceOwner(QString::fromLatin1(ApplicationId)).value(), owner);
    QCOMPARE(Entries(), QByteArrayList{});
}

// The other way round: a plkw whose bus address names another user's bus (su keeps it) is
// refused by that bus, and opens its own window; nothing reaches the other user.
void tst_WindowHandOver::ABusOfAnotherUserRefusesPlkw() {
    QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ExeGroup |
                                                   QFile::ExeOther));
    const QString folder = dir->filePath(QStringLiteral("their-bus"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    const QString theirs = StartBus(folder, 65534);
    QVERIFY(!theirs.isEmpty());
    WriteJpeg(Path("private.jpg"));
    QProcess* plkw =
        StartPlkw({QStringLiteral("private.jpg")}, {{"DBUS_SESSION_BUS_ADDRESS", theirs}});
    QTRY_VERIFY_WITH_TIMEOUT(Output(plkw).contains("no session bus"), ProcessTimeoutMs);
    QVERIFY2(!Output(plkw).contains("handing"), Output(plkw).constData());
    QCOMPARE(plkw->state(), QProcess::Running);
}

// No session bus (ssh, su, cron): every plkw opens its own window, at once.
void tst_WindowHandOver::WithoutABusEachPlkwHasItsOwnWindow_data() {
    QTest::addColumn<QString>("busAddress"); // null: unset
    QTest::newRow("no address") << QString();
    QTest::newRow("an address where no bus listens")
        << QStringLiteral("unix:path=/nonexistent/pagelark-no-bus");
}

void tst_WindowHandOver::WithoutABusEachPlkwHasItsOwnWindow() {
    QFETCH(QString, busAddress);
    WriteJpeg(Path("a.jpg"));
    const std::map<QString, QString> environment = {{"DBUS_SESSION_BUS_ADDRESS", busAddress},
                                                    {"XDG_RUNTIME_DIR", dir->path()}};
    QProcess* first = StartPlkw({QStringLiteral("a.jpg")}, environment);
    QProcess* second = StartPlkw({QStringLiteral("a.jpg")}, environment);
    for (QProcess* plkw : {first, second}) {
        QTRY_VERIFY_WITH_TIMEOUT(Output(plkw).contains("no session bus"), ProcessTimeoutMs);
        QVERIFY2(!Output(plkw).contains("handing"), Output(plkw).constData());
        QCOMPARE(plkw->state(), QProcess::Running);
    }
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_WindowHandOver test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowHandOver.moc"
