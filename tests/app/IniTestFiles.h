#pragma once

#include "app/ErrorReport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <typeinfo>

// The preference file tests' small tools: file bytes in and out, and what a call reports.

// The file's lines joined, each ended by CR as the program writes them.
inline QByteArray Lines(std::initializer_list<const char *> lines)
{
    QByteArray text;
    for (const char *line : lines)
        text += QByteArray(line) + '\r';
    return text;
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The first line of the error report for what `call` throws, when it throws exactly a `Kind`.
template <class Kind> std::string Reported(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        const std::string line = ErrorReportText(error).section(u'\n', 0, 0).toStdString();
        return typeid(error) == typeid(Kind) ? line : "another kind: " + line;
    }
    return "nothing thrown";
}
