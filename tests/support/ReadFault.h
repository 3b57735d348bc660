#pragma once

#include <QString>

#include <functional>

// One read of the diary that fails, at the statement a test names, as a read that the diary
// refuses: while an object of this class lives, the connections opened in this process meanwhile
// have SQLite ask, as it prepares each statement, for every column the statement reads. The
// statement that reads `column` of `table` after `skip` reads of it fails as it is prepared
// ("access to modfield.mfield_title is prohibited"), or, given `onRead`, runs that function first
// (to have another program take the diary, say) and goes on; every later statement reads as
// before.
class ReadFault
{
public:
    ReadFault(const QString& table, const QString& column, int skip = 0, std::function<void()> onRead = {});
    ~ReadFault();
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;

    // Whether the statement came.
    bool happened() const;
};
