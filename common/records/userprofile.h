#pragma once
// The current user's own profile record: finding it and moving its values between the file and the
// program.
#include "common/records/recordfile.h"

// The profile values the program keeps for its user.
struct UserProfileValues {
    QString mode, notify, groups, sndType, wav, fontSize, color, bold, italic;

    // The values of a user with no profile: a client that pops messages up, member of group 1 only,
    // without sound.
    static UserProfileValues noRecord();
    bool operator==(const UserProfileValues& o) const;
};

namespace UserProfile
{
struct Result {
    int recNo = 0; // 0: no record matched
    FileError error;
};

// "get": fills values from the user's record, a blank field giving its default; with no record (the
// file reads fine, is empty or missing) the values of a user without a profile. When the file cannot
// be read (or the shared folder is not there), values are left as they were and the error is returned: a
// running user keeps what he had.
// A caller that never received values must then decide itself what applies.
Result get(const QString& usrFilePath, const QString& userId, UserProfileValues& values);
// "set": writes the user's mode, notify, groups and personal defaults into the record, keeping its other
// fields; with no record nothing is written and the values become those of a user without a profile.
// Without the shared folder nothing is written, the values stay and the error is returned.
Result set(const QString& usrFilePath, const QString& userId, UserProfileValues& values);
} // namespace UserProfile
