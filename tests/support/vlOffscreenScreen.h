/*
 * Gives the offscreen Qt platform one screen of the requested size: a JSON description is written
 * to a temporary file, and that file's path is passed in QT_QPA_PLATFORM as the configfile option.
 * The variable is read when the platform plugin loads, so vlUseOffscreenScreen must run before the
 * QApplication exists. VL_TEST_MAIN_ON_SCREEN fixes that order in a test's main().
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Tests of window sizes need a screen larger than the offscreen platform's
// own (800 x 800): this describes one to the platform before the application
// object is made. Use VL_TEST_MAIN_ON_SCREEN instead of QTEST_MAIN.
inline void vlUseOffscreenScreen(int width, int height)
{
    // Each size gets its own file name, so a 1920 x 1080 run and a 1024 x 768 run never share one
    // description.
    const QString config
        = QDir::temp().absoluteFilePath(QStringLiteral("velmora-screen-%1x%2.json").arg(width).arg(height));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(
            QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(width)
                .arg(height)
                .toUtf8());
    }
    // Overwrites whatever platform the environment named.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
}

#define VL_TEST_MAIN_ON_SCREEN(TestObject, width, height)                                                    \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        vlUseOffscreenScreen(width, height);                                                                 \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
