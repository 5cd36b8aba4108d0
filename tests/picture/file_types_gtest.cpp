/*
 * Checks FileTypes1::IsMPOName against a table of paths and expected answers; a wrong row is
 * reported with its path and the others still run.
 */
#include "picture/DialogFileTypes.h"

#include <gtest/gtest.h>

namespace {

// Only the end of the text counts: ".mpo" passes without a base name, while "pair.mpo " fails
// because its last four characters are "mpo ".
TEST(FileTypes1, AnMpoNameIsOneWhoseLastFourCharactersAreDotMpoInAnyCase)
{
    struct Case
    {
        const char *path;
        bool mpo;
    };
    // clang-format off
    const Case cases[] = {
        {"/photos/pair.mpo",      true},  {"/photos/DSCF0001.MPO", true},
        {"pair.MpO",              true},  {".mpo",                 true},
        {"/photos/.mpo",          true},  {"mpo",                  false},
        {"a.mpo.jpg",             false}, {"/photos.mpo/left.jpg", false},
        {"pair.mpo ",             false}, {"pairmpo",              false},
        {"",                      false}, {"/photos/pair.jps",     false},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(FileTypes1::IsMPOName(QString::fromUtf8(c.path)), c.mpo) << c.path;
}

} // namespace
