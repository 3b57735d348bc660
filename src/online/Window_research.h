#pragma once

#include <QString>

// The research profile window. Not built yet: showing it does nothing but record that it was
// asked for, so that the sync's calls to it stand where they belong.
class Window_research
{
public:
    // Shows the research profile of the account whose password digest is given, modally.
    static void Show(const QString& passwordDigest);
};
