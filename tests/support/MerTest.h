#pragma once

#include <QTemporaryDir>
#include "QtPrinters.h"

#include "platform/Dialogs.h"

// Base fixture: each test gets its own HOME and XDG folders (so the support folder, the
// database and the settings files are fresh) and its own dialog answerer.
class MerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary home folder of this test.
    QString home() const { return m_home.path(); }
    // The support folder this test's program would use (~/.local/share/Merrowin), not created.
    QString supportPath() const;

    Dialogs::Answerer dialogs;

private:
    QTemporaryDir m_home;
    QMap<QByteArray, QByteArray> m_savedEnv;
    Dialogs::Answerer* m_previous = nullptr;
};
