// Test programs share one main so Qt has an application object (text codecs,
// the program folder and offscreen widgets need one).
#ifdef QUORVEL_TESTS_NEED_WIDGETS
#include <QApplication>
using QuorvelTestApp = QApplication;
#else
#include <QCoreApplication>
using QuorvelTestApp = QCoreApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Windows are tested offscreen, also when the build lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QuorvelTestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
