/*
 * Gives each test fresh global state and its own scripted user.
 */
#include "ScriptedUiTest.h"

#include "ScriptedUiServices.h"

#include "app/Module1.h"

#include <QCoreApplication>
#include <QTest>

void ScriptedUiTest::Settle()
{
    // Sent explicitly because processEvents does not itself deliver deferred deletes outside a
    // running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void ScriptedUiTest::init()
{
    Module1::ResetGlobals();
    ui = ScriptedUiServices::Install();
}

void ScriptedUiTest::cleanup()
{
    QVERIFY2(ui->done(), qPrintable(ui->report()));
}
