#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// GoogleTest programs get the same private environment as the QtTest ones, and a QApplication so
// that painting text and fonts work.
int main(int argc, char **argv)
{
    PrepareTestProgram();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
