// The RTF reader and writer: any bytes read into a document, written, and read again. Reading must
// never crash, hang or leak, and read -> write -> read is a fixed point: the document read back is the
// same (as described and as JSON), and writing it gives the same RTF again.
#include "tests/fuzz/fuzzcheck.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    // A document lays out its text with the fonts of a GUI application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(appArgc, appArgv);
    // Damaged pictures make the image readers complain on every run.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            Fuzz::fail("Qt fatal message", message);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString fault =
        RtfTest::fixedPointFault(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    Fuzz::check(fault.isEmpty(), "read -> write -> read is no fixed point", fault);
    return 0;
}
