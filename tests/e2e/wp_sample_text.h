// The text form of a small white-pages file that the korvan-wp tests make
// and dump, with the record size read independently of whitepages_format.h.
#ifndef KORVAN_TESTS_E2E_WP_SAMPLE_TEXT_H_
#define KORVAN_TESTS_E2E_WP_SAMPLE_TEXT_H_

#include <cstddef>
#include <string>

namespace korvan::testing {

// The record size read independently of whitepages_format.h.
inline constexpr std::size_t kRecord = 272;

// Record 1 carries fields too (the search never reads it, the tools keep
// it), and the last record is a part-record of 150 bytes.
inline const std::string kSampleText =
    "# sample white pages\n"
    "type=X status=200 to=R1TO at=R1AT\n"
    "type=U status=0 to=Q1AAA at=Q2BBS\n"
    "type=\"\\x00\" status=33 to-length=9 to=Q2BBS at-length=200 "
    "at=\"A B\\x22\\\\\\xFF\"\r\n"
    "\n"
    "type=u status=34 at=Q2BBS.NA.X at-length=3\n"
    "type=1 status=255 to=\\x00\\x00Q\n"
    "type=B to=Q5EEE at=Q2BBS size=150\n";

}  // namespace korvan::testing

#endif  // KORVAN_TESTS_E2E_WP_SAMPLE_TEXT_H_
