// tst_WindowHandOver.cpp - one window per user: real plkw processes meet on a private
// session bus that each test starts (and stops) itself, so the tests run the same on a
// machine without one.
#include "app/WindowHandOver.h"

#include "app/Application.h"
#include "app/UsersBus.h"
#include "list/ImageListView.h"
#include "window/About.h"
#include "window/MainWindow.h"

#include <QBuffer>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ftw.h>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Who may use a bus that a test starts, and where it listens.
enum class TBusPolicy {
    Session,  // dbus-daemon's session policy: its own user only, on a socket in the folder
    Everyone, // every user may connect, own any name and send anything: on "bus" in the folder
    Tcp       // the same, on a TCP port of 127.0.0.1 (anonymous)
};

// A socket file bound at `path` (the file stays after the socket is closed), owned by `uid`.
bool MakeSocketFile(const QByteArray& path, uid_t uid) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && ::lchown(path.constData(), uid, uid) == 0;
}

// ---- Helpers that the tests run as other processes (as another user, with setpriv) -------

// tst_WindowHandOver --record-calls ADDRESS: owns the window's name on the bus at ADDRESS,
// says "owns the name" and then, for every call that reaches the window's object, "call",
// the member and its uris, each a line; answers every call. Runs until it is killed.
class TCallRecorder final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QByteArray line = "call " + message.member().toUtf8();
        if (!message.arguments().isEmpty()) {
            for (const QString& uri : message.arguments().first().toStringList()) {
                line += " " + uri.toUtf8();
            }
        }
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
        connection.send(message.createReply());
        return true;
    }
};

int RecordCalls(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[2]), QStringLiteral("recorder"));
    TCallRecorder recorder;
    if (!bus.registerVirtualObject(QString::fromLatin1(WindowObjectPath), &recorder) ||
        !bus.registerService(QString::fromLatin1(ApplicationId))) {
        std::printf("cannot own the name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("owns the name\n");
    std::fflush(stdout);
    return application.exec();
}

// tst_WindowHandOver --call ADDRESS METHOD [URI...]: calls the window's Activate or Open on the
// bus at ADDRESS and prints "reply" or "error" and the error's name; status 0 for a reply.
int CallWindow(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[2]), QStringLiteral("caller"));
    const QString method = QString::fromLatin1(argv[3]);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(ApplicationId), QString::fromLatin1(WindowObjectPath),
        QStringLiteral("org.freedesktop.Application"), method);
    if (method == QLatin1String("Open")) {
        QStringList uris;
        for (int k = 4; k < argc; ++k) {
            uris.append(QString::fromLatin1(argv[k]));
        }
        call << uris;
    }
    call << QVariantMap();
    const QDBusMessage reply = bus.call(call, QDBus::Block, ProcessTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        std::printf("reply\n");
        return 0;
    }
    std::printf("error %s\n", qPrintable(reply.errorName()));
    return 1;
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
    void AWindowThatDoesNotAnswerTakesNothingOnceItsCallerLeft();
    void AStoppedWindowRefusesTheCallOfAPlkwThatLeft();
    void AWindowThatEndsWithoutAnsweringLeavesTheName();
    void AnotherUserCannotReachOrTakeTheWindow_data();
    void AnotherUserCannotReachOrTakeTheWindow();
    void ABusOfAnotherUserRefusesPlkw();
    void WithoutABusEachPlkwHasItsOwnWindow_data();
    void WithoutABusEachPlkwHasItsOwnWindow();
    void TheUsersSocketIsOneOnlyTheUserCouldPutThere_data();
    void TheUsersSocketIsOneOnlyTheUserCouldPutThere();
    void TheKernelNamesWhoRunsTheBus_data();
    void TheKernelNamesWhoRunsTheBus();
    void NoNameReachesAnotherUser_data();
    void NoNameReachesAnotherUser();
    void TheWindowRefusesCallsOfAnotherUser_data();
    void TheWindowRefusesCallsOfAnotherUser();
    void AnAnswerThatCannotBeReadIsNoAnswer();

  private:
    QByteArray Path(const char* name) const { return QFile::encodeName(dir->filePath(name)); }
    // Starts a private bus of `uid` listening in `folder` under `policy`; its address.
    QString StartBus(const QString& folder, uid_t uid = 0, TBusPolicy policy = TBusPolicy::Session);
    // A fresh folder in the test's folder that every user may write in (1777); the test's
    // folder is opened for others to pass through.
    QString SharedFolder(const char* name);
    // The test's own window, owning the name on the private bus (or the bus at `at`) through
    // `service`.
    void OwnTheName(const QString& at = {});
    // This test program run as `uid` with `arguments` (one of the helpers above).
    QProcess* StartHelper(uid_t uid, const QStringList& arguments);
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

QString tst_WindowHandOver::StartBus(const QString& folder, uid_t uid, TBusPolicy policy) {
    auto* bus = new QProcess;
    buses.append(bus);
    QStringList arguments = {QStringLiteral("dbus-daemon"),
                             QStringLiteral("--session"),
                             QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"),
                             QStringLiteral("--address=unix:dir=") + folder,
                             QStringLiteral("--print-address=1")};
    if (policy != TBusPolicy::Session) {
        // Every user may connect, own and send.
        const QString listen = policy == TBusPolicy::Tcp
                                   ? QStringLiteral("tcp:host=127.0.0.1,bind=127.0.0.1,port=0")
                                   : QStringLiteral("unix:path=") + folder + "/bus";
        const QString auth = policy == TBusPolicy::Tcp
                                 ? QStringLiteral("<auth>ANONYMOUS</auth><allow_anonymous/>")
                                 : QStringLiteral("<auth>EXTERNAL</auth>");
        QFile config(folder + "/bus.conf");
        if (!config.open(QIODevice::WriteOnly) ||
            config.write(("<!DOCTYPE busconfig PUBLIC "
                          "\"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>" +
                          listen + "</listen>" + auth +
                          "<policy context=\"default\"><allow user=\"*\"/>"
                          "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                             .toUtf8()) < 0) {
            qWarning("cannot write the bus's configuration");
            return {};
        }
        config.close();
        arguments = {QStringLiteral("dbus-daemon"),
                     QStringLiteral("--config-file=") + folder + "/bus.conf",
                     QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                     QStringLiteral("--print-address=1")};
    }
    // A session bus makes its folder of services in XDG_RUNTIME_DIR: the bus's own folder.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    bus->setProcessEnvironment(variables);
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

QString tst_WindowHandOver::SharedFolder(const char* name) {
    const QString folder = dir->filePath(QString::fromLatin1(name));
    if (::chmod(QFile::encodeName(dir->path()).constData(), 0711) != 0 || !QDir().mkdir(folder) ||
        ::chmod(QFile::encodeName(folder).constData(), 01777) != 0) {
        qWarning("cannot make the shared folder %s", qPrintable(folder));
        return {};
    }
    return folder;
}

QProcess* tst_WindowHandOver::StartHelper(uid_t uid, const QStringList& arguments) {
    auto* helper = new QProcess;
    started.append(helper);
    helper->setStandardErrorFile(QProcess::nullDevice()); // Qt's warnings
    const QString id = QString::number(uid);
    helper->start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                              QStringLiteral("--clear-groups"),
                              QCoreApplication::applicationFilePath()} +
                      arguments);
    return helper;
}

void tst_WindowHandOver::OwnTheName(const QString& at) {
    form = std::make_unique<TMainWindow>();
    AboutBox = new TAboutBox(form.get());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QDBusConnection bus = QDBusConnection::connectToBus(
        at.isEmpty() ? address : at, QString::fromLatin1(BusConnectionName));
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
// standard error and ends with status 1, opening no window. Once the loop runs, the window
// comes to the call, whose caller has left the bus and can no longer be named: refused, so
// the entry lands nowhere, as the later plkw said.
void tst_WindowHandOver::AWindowThatDoesNotAnswerTakesNothingOnceItsCallerLeft() {
    OwnTheName();
    QSignalSpy handed(service.get(), &TWindowService::HandedOver);
    static QByteArrayList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("pagelark.handover.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            logged.append(text.toUtf8());
        });
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });
    WriteJpeg(Path("late.jpg"));
    QProcess* plkw = StartPlkw({QStringLiteral("late.jpg")});
    QVERIFY(plkw->waitForFinished(ProcessTimeoutMs)); // blocks this window's loop
    QCOMPARE(plkw->exitStatus(), QProcess::NormalExit);
    QCOMPARE(plkw->exitCode(), 1);
    QVERIFY2(Output(plkw).contains("\n" + NoAnswerText()), Output(plkw).constData());
    QCOMPARE(NoAnswerText(), QByteArray("plkw: the Pagelark window that runs did not answer within "
                                        "5 seconds; the files were not added\n"));
    QVERIFY(!Output(plkw).contains("owns"));
    QCOMPARE(Entries(), QByteArrayList{});
    QTRY_VERIFY(std::any_of(logged.begin(), logged.end(), [](const QByteArray& line) {
        return line.startsWith("refused Open from :") && line.endsWith(", user unknown");
    }));
    QCOMPARE(handed.size(), 0);
    QCOMPARE(Entries(), QByteArrayList{});
}

// The same with real processes: the first window stopped with SIGSTOP. The later plkw
// reports and ends with status 1, and never had a window; after SIGCONT the first window
// refuses the call of the plkw that has left, and keeps its one entry.
void tst_WindowHandOver::AStoppedWindowRefusesTheCallOfAPlkwThatLeft() {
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
    QTRY_VERIFY_WITH_TIMEOUT(Output(first).contains(", user unknown\n"), ProcessTimeoutMs);
    QVERIFY2(Output(first).contains("pagelark.handover: refused Open from :"),
             Output(first).constData());
    QVERIFY2(!Output(first).contains("took 1 entries"), Output(first).constData());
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

// The address check, for when the kernel cannot be asked about the bus's socket: only a
// socket that the user alone could have put there is the user's. Real sockets and folders,
// made here; the same addresses judged for uid 65534 where it owns them.
void tst_WindowHandOver::TheUsersSocketIsOneOnlyTheUserCouldPutThere_data() {
    QTest::addColumn<QByteArray>("address"); // DIR stands for the test's folder
    QTest::addColumn<uint>("user");
    QTest::addColumn<QByteArray>("why"); // empty: the user's
    QTest::newRow("the user's socket in the user's folder")
        << QByteArray("unix:path=DIR/own/bus,guid=0123456789abcdef") << 0U << QByteArray();
    QTest::newRow("an escaped path") << QByteArray("unix:path=DIR/own/b%75s") << 0U << QByteArray();
    QTest::newRow("the folder of another user, for that user")
        << QByteArray("unix:path=DIR/theirs/bus") << 65534U << QByteArray();
    QTest::newRow("the socket of another user")
        << QByteArray("unix:path=DIR/theirs/bus") << 0U
        << QByteArray("the socket DIR/theirs/bus belongs to user 65534");
    QTest::newRow("the user's socket in a folder of another user")
        << QByteArray("unix:path=DIR/lent/bus") << 0U
        << QByteArray("the socket's folder DIR/lent belongs to user 65534");
    QTest::newRow("a folder every user may write in")
        << QByteArray("unix:path=DIR/shared/bus") << 0U
        << QByteArray("others can write in the socket's folder DIR/shared");
    QTest::newRow("a folder its group may write in")
        << QByteArray("unix:path=DIR/group/bus") << 0U
        << QByteArray("others can write in the socket's folder DIR/group");
    QTest::newRow("a link to the user's socket")
        << QByteArray("unix:path=DIR/own/link") << 0U << QByteArray("DIR/own/link is not a socket");
    QTest::newRow("a regular file")
        << QByteArray("unix:path=DIR/own/file") << 0U << QByteArray("DIR/own/file is not a socket");
    QTest::newRow("no socket") << QByteArray("unix:path=DIR/own/none") << 0U
                               << QByteArray("the socket DIR/own/none cannot be looked at: No "
                                             "such file or directory");
    QTest::newRow("one entry of two is not the user's")
        << QByteArray("unix:path=DIR/own/bus;unix:path=DIR/shared/bus") << 0U
        << QByteArray("others can write in the socket's folder DIR/shared");
    QTest::newRow("an abstract socket")
        << QByteArray("unix:abstract=/tmp/dbus-x") << 0U
        << QByteArray("the bus address unix:abstract=/tmp/dbus-x is not a socket file");
    QTest::newRow("a temporary folder") << QByteArray("unix:tmpdir=/tmp") << 0U
                                        << QByteArray("the bus address unix:tmpdir=/tmp is not "
                                                      "a socket file");
    QTest::newRow("tcp") << QByteArray("tcp:host=127.0.0.1,port=4711") << 0U
                         << QByteArray("the bus address tcp:host=127.0.0.1,port=4711 is not a "
                                       "local socket");
    QTest::newRow("a relative path") << QByteArray("unix:path=own/bus") << 0U
                                     << QByteArray("the socket own/bus is not a full path");
    QTest::newRow("a broken escape") << QByteArray("unix:path=DIR/own/bus%2") << 0U
                                     << QByteArray("the bus address unix:path=DIR/own/bus%2 "
                                                   "cannot be read");
    QTest::newRow("two paths") << QByteArray("unix:path=DIR/own/bus,path=DIR/own/bus") << 0U
                               << QByteArray("the bus address unix:path=DIR/own/bus,path=DIR/"
                                             "own/bus cannot be read");
    QTest::newRow("no address") << QByteArray() << 0U << QByteArray("no bus address");
}

void tst_WindowHandOver::TheUsersSocketIsOneOnlyTheUserCouldPutThere() {
    QFETCH(QByteArray, address);
    QFETCH(uint, user);
    QFETCH(QByteArray, why);
    const QByteArray root = QFile::encodeName(dir->path());
    const auto folder = [&root](const char* name, mode_t mode, uid_t owner) {
        const QByteArray path = root + "/" + name;
        QVERIFY(::mkdir(path.constData(), 0700) == 0);
        QVERIFY(::chmod(path.constData(), mode) == 0);
        QVERIFY(::chown(path.constData(), owner, owner) == 0);
    };
    folder("own", 0700, 0);
    folder("theirs", 0755, 65534);
    folder("lent", 0755, 65534);
    folder("shared", 01777, 0);
    folder("group", 0770, 0);
    QVERIFY(MakeSocketFile(root + "/own/bus", 0));
    QVERIFY(MakeSocketFile(root + "/theirs/bus", 65534));
    QVERIFY(MakeSocketFile(root + "/lent/bus", 0));
    QVERIFY(MakeSocketFile(root + "/shared/bus", 0));
    QVERIFY(MakeSocketFile(root + "/group/bus", 0));
    QVERIFY(::symlink("bus", (root + "/own/link").constData()) == 0);
    QFile file(QFile::decodeName(root + "/own/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    address.replace("DIR", root);
    QByteArray said;
    QCOMPARE(IsUsersSocketAddress(address, user, said), why.isEmpty());
    QCOMPARE(said, why.replace("DIR", root));
    // Where the kernel cannot be asked, the decision is the address's.
    QByteArray decided;
    QCOMPARE(IsUsersBus(TBusPeer{}, address, user, decided), why.isEmpty());
    QCOMPARE(decided, why);
}

// Where the kernel can be asked, it decides alone, whatever the address: the bus is the
// user's when it runs as the user on a local socket. Real buses: the user's own, one that
// uid 65534 runs (its policy lets everyone in), one on tcp, and no bus at all.
void tst_WindowHandOver::TheKernelNamesWhoRunsTheBus_data() {
    QTest::addColumn<QString>("bus"); // "own", "theirs", "tcp", "none"
    QTest::addColumn<int>("kind");    // TBusPeer::TKind
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QByteArray>("why"); // empty: the user's
    QTest::newRow("the user's bus") << "own" << int(TBusPeer::TKind::Local) << 0U << QByteArray();
    QTest::newRow("a bus that another user runs")
        << "theirs" << int(TBusPeer::TKind::Local) << 65534U
        << QByteArray("the bus runs as user 65534");
    QTest::newRow("a bus on tcp") << "tcp" << int(TBusPeer::TKind::NotLocal) << 0U
                                  << QByteArray("the bus is not on a local socket");
    QTest::newRow("no connection") << "none" << int(TBusPeer::TKind::Unreachable) << 0U
                                   << QByteArray("the bus address tcp:host=127.0.0.1,port=1 is "
                                                 "not a local socket");
}

void tst_WindowHandOver::TheKernelNamesWhoRunsTheBus() {
    QFETCH(QString, bus);
    QFETCH(int, kind);
    QFETCH(uint, uid);
    QFETCH(QByteArray, why);
    QString at = address;
    if (bus == QLatin1String("theirs")) {
        const QString folder = SharedFolder("theirs");
        QVERIFY(!folder.isEmpty());
        at = StartBus(folder, 65534, TBusPolicy::Everyone);
    } else if (bus == QLatin1String("tcp")) {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("tcp")));
        at = StartBus(dir->filePath(QStringLiteral("tcp")), 0, TBusPolicy::Tcp);
        QVERIFY2(at.startsWith(QLatin1String("tcp:")), qPrintable(at));
    } else if (bus == QLatin1String("none")) {
        at = QStringLiteral("tcp:host=127.0.0.1,port=1");
    }
    QVERIFY(!at.isEmpty());
    const QDBusConnection connection =
        QDBusConnection::connectToBus(at, QString::fromLatin1(BusConnectionName));
    QCOMPARE(connection.isConnected(), bus != QLatin1String("none"));
    const TBusPeer peer = BusPeer(connection);
    QCOMPARE(int(peer.Kind), kind);
    QCOMPARE(uint(peer.Uid), uid);
    // The address is the user's own socket, or none at all: only the kernel's word counts.
    QByteArray said;
    QCOMPARE(IsUsersBus(peer, at.toUtf8(), 0, said), why.isEmpty());
    QCOMPARE(said, why);
}

// Root's plkw on a bus where a window of uid 65534 owns the name, waiting for names: on a
// bus that 65534 runs (in a folder every user may write in, its policy letting everyone
// in: an address kept by sudo -E, or a stale one taken over), and on root's own bus whose
// policy lets 65534 in. plkw sends nothing and opens its own window; the other window
// records every call that reaches it.
void tst_WindowHandOver::NoNameReachesAnotherUser_data() {
    QTest::addColumn<uint>("busUid");
    QTest::addColumn<QByteArrayList>("decision"); // the lines plkw logs
    QTest::newRow("a bus of another user")
        << 65534U
        << QByteArrayList{
               LogLine("not the user's session bus (the bus runs as user 65534): a window of its "
                       "own")};
    QTest::newRow("the user's bus, the name of another user")
        << 0U
        << QByteArrayList{" runs as user 65534\n",
                          LogLine("the name belongs to another user: a window of its own")};
}

void tst_WindowHandOver::NoNameReachesAnotherUser() {
    QFETCH(uint, busUid);
    QFETCH(QByteArrayList, decision);
    const QString folder = SharedFolder("shared");
    QVERIFY(!folder.isEmpty());
    const QString theirs = StartBus(folder, busUid, TBusPolicy::Everyone);
    QVERIFY(!theirs.isEmpty());
    QProcess* recorder = StartHelper(65534, {QStringLiteral("--record-calls"), theirs});
    QVERIFY(WaitBlockingFor(recorder, "owns the name\n"));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("private")));
    WriteJpeg(Path("private/photo.jpg"));

    QProcess* plkw =
        StartPlkw({QStringLiteral("private/photo.jpg")}, {{"DBUS_SESSION_BUS_ADDRESS", theirs}});
    QTRY_VERIFY_WITH_TIMEOUT(Output(plkw).contains(decision.last()), ProcessTimeoutMs);
    for (const QByteArray& line : decision) {
        QVERIFY2(Output(plkw).contains(line), Output(plkw).constData());
    }
    QVERIFY2(!Output(plkw).contains("handing") && !Output(plkw).contains("owns"),
             Output(plkw).constData());
    QCOMPARE(plkw->state(), QProcess::Running);
    // plkw ends; nothing has reached the other window, then or since.
    plkw->kill();
    QVERIFY(plkw->waitForFinished(ProcessTimeoutMs));
    QCOMPARE(recorder->state(), QProcess::Running);
    QCOMPARE(Output(recorder), QByteArray("owns the name\n"));
}

// A connection of uid 65534 on the user's bus (its policy lets 65534 in) calls the window:
// refused with AccessDenied, nothing handed over; the same calls of the user are taken.
void tst_WindowHandOver::TheWindowRefusesCallsOfAnotherUser_data() {
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("handedOver");
    QTest::newRow("another user's Open")
        << 65534U << "Open" << QByteArray("error org.freedesktop.DBus.Error.AccessDenied\n") << 0;
    QTest::newRow("another user's Activate")
        << 65534U << "Activate" << QByteArray("error org.freedesktop.DBus.Error.AccessDenied\n")
        << 0;
    QTest::newRow("the user's Open") << 0U << "Open" << QByteArray("reply\n") << 1;
    QTest::newRow("the user's Activate") << 0U << "Activate" << QByteArray("reply\n") << 1;
}

void tst_WindowHandOver::TheWindowRefusesCallsOfAnotherUser() {
    QFETCH(uint, uid);
    QFETCH(QString, method);
    QFETCH(QByteArray, answer);
    QFETCH(int, handedOver);
    const QString folder = SharedFolder("shared");
    QVERIFY(!folder.isEmpty());
    const QString open = StartBus(folder, 0, TBusPolicy::Everyone);
    QVERIFY(!open.isEmpty());
    OwnTheName(open);
    QSignalSpy handed(service.get(), &TWindowService::HandedOver);
    WriteJpeg(Path("shared/given.jpg"));
    const QString uri = FileUri(Path("shared/given.jpg"));

    QProcess* caller = StartHelper(uid, {QStringLiteral("--call"), open, method, uri});
    QTRY_VERIFY_WITH_TIMEOUT(caller->state() == QProcess::NotRunning, ProcessTimeoutMs);
    QCOMPARE(Output(caller), answer);
    QCOMPARE(caller->exitCode(), handedOver == 1 ? 0 : 1);
    QCOMPARE(handed.size(), handedOver);
    QCOMPARE(Entries(), handedOver == 1 && method == QLatin1String("Open")
                            ? QByteArrayList{Path("shared/given.jpg")}
                            : QByteArrayList{});
}

// The moment it matters: the window has taken the entries, and the bus goes away before its
// answer reaches the later plkw, whose call then ends without a reply that can be read, nor a
// bus to ask whether the window is still there. That is "no answer" (status 1, no window of
// its own): the entries are in the window, and must not land in a second one.
void tst_WindowHandOver::AnAnswerThatCannotBeReadIsNoAnswer() {
    OwnTheName();
    QProcess* bus = buses.first();
    connect(service.get(), &TWindowService::HandedOver, this, [bus] {
        bus->kill();
        bus->waitForFinished(ProcessTimeoutMs);
    });
    WriteJpeg(Path("late.jpg"));
    QProcess* plkw = StartPlkw({QStringLiteral("late.jpg")});
    QTRY_VERIFY2_WITH_TIMEOUT(plkw->state() == QProcess::NotRunning, Output(plkw).constData(),
                              ProcessTimeoutMs);
    QCOMPARE(plkw->exitStatus(), QProcess::NormalExit);
    QCOMPARE(plkw->exitCode(), 1);
    QVERIFY2(Output(plkw).contains("pagelark.handover: handing 1 entries over to :") &&
                 Output(plkw).endsWith(NoAnswerText()),
             Output(plkw).constData());
    QVERIFY(!Output(plkw).contains("owns"));
    QCOMPARE(Entries(), QByteArrayList{Path("late.jpg")});
}

int main(int argc, char** argv) {
    // The helpers that tests start as other processes.
    if (argc >= 3 && std::strcmp(argv[1], "--record-calls") == 0) {
        return RecordCalls(argc, argv);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--call") == 0) {
        return CallWindow(argc, argv);
    }
    TApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_WindowHandOver test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowHandOver.moc"
