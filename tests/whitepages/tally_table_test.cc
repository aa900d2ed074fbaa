/*
 * Checks how addresses become seven-byte keys and how TallyTable counts and sorts them. Keys are
 * built from text, from raw record bytes and through AddressKeyReader, and the ways have to agree
 * for the length bytes tried. The table tests then feed keys to count and read the result back
 * through sortedEntries, covering byte order, the blank key, the limit of 400 and crowded slots.
 */
#include "whitepages/tally_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whitepages/whitepages_file.h"

namespace korvan {
namespace {

// Turns a key back into its seven bytes, so a failed comparison shows readable text.
std::string keyText(AddressKey key) {
  auto bytes = addressKeyBytes(key);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> sortedKeys(const TallyTable& table) {
  std::vector<std::string> keys;
  for (const TallyEntry& entry : table.sortedEntries()) {
    keys.push_back(keyText(entry.key));
  }
  return keys;
}

TEST(AddressKeyTest, AddressesArePaddedWithBlanksOrCutToSevenBytes) {
  struct {
    std::string address;
    std::string key;
  } cases[] = {
      {"", "       "},
      {"Q1AAA", "Q1AAA  "},
      {" Q1", " Q1    "},
      {"ABCDEFG", "ABCDEFG"},
      {"ABCDEFGHIJ", "ABCDEFG"},
      {std::string("\0\xFF", 2), std::string("\0\xFF     ", 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("address \"" + c.address + "\"");
    EXPECT_EQ(keyText(addressKey(c.address)), c.key);
  }
  EXPECT_EQ(addressKey(""), blankAddressKey());
}

TEST(AddressKeyTest, KeyFromTheRecordBytesEqualsKeyOfTheDecodedAddress) {
  // Every length byte from 0 to 12 and some far larger, with every byte of
  // the record set, so that bytes beyond the address would show.
  for (int length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 128, 255}) {
    RecordBuffer record;
    for (std::size_t i = 0; i < kRecordSize; ++i) {
      // Neighbouring bytes differ, so a key taken from one place too far would not match.
      record[i] = static_cast<char>(0xF0 - i);
    }
    record[kToLengthOffset] = static_cast<char>(length);
    record[kAtLengthOffset] = static_cast<char>(length);
    WhitePagesRecord decoded = decodeWhitePagesRecord(record);
    SCOPED_TRACE(std::string("length byte ").append(std::to_string(length)));
    EXPECT_EQ(keyText(recordAddressKey(record, kToAddressField)),
              keyText(addressKey(decoded.toAddress)));
    EXPECT_EQ(keyText(recordAddressKey(record, kAtAddressField)),
              keyText(addressKey(decoded.atAddress)));
  }
}

// The two length bytes run in opposite directions, 0 with 255 and 1 with 254, so they are never
// equal and a reader using the wrong one is likely to show.
TEST(AddressKeyTest, KeyReaderAgreesWithTheKeyOfEveryLengthByte) {
  const AddressKeyReader toKeys(kToAddressField);
  const AddressKeyReader atKeys(kAtAddressField);
  for (int length = 0; length < 256; ++length) {
    SCOPED_TRACE(std::string("length byte ").append(std::to_string(length)));
    RecordBuffer record;
    for (std::size_t i = 0; i < kRecordSize; ++i) {
      record[i] = static_cast<char>(0x81 + 3 * i);
    }
    record[kToLengthOffset] = static_cast<char>(length);
    record[kAtLengthOffset] = static_cast<char>(255 - length);
    EXPECT_EQ(toKeys.key(record), recordAddressKey(record, kToAddressField));
    EXPECT_EQ(atKeys.key(record), recordAddressKey(record, kAtAddressField));
  }
}

// Bytes from 80h up have to sort after the ASCII ones; compared as signed chars they would come
// before 01h. ABC precedes ABCD because its padding blank is lower than D.
TEST(TallyTableTest, SortsKeysByUnsignedByteValues) {
  TallyTable table;
  for (const char* address : {"\xE9t\xE9", "zulu", "\x80", "ABC", "\x7F", " AB",
                              "0AB", "abc", "ABCD", "\xFF\xFF", "\x01"}) {
    table.count(addressKey(address));
  }
  std::vector<std::string> expected = {
      "\x01      ", " AB    ",       "0AB    ",      "ABC    ",
      "ABCD   ",    "abc    ",       "zulu   ",      "\x7F      ",
      "\x80      ", "\xE9t\xE9    ", "\xFF\xFF     "};
  EXPECT_EQ(sortedKeys(table), expected);
}

// The empty address and the one of three blanks give the same blank key, which is neither listed
// nor included in size, so seven calls leave three entries.
TEST(TallyTableTest, CountsEachKeyAndNeverListsTheBlankKey) {
  TallyTable table;
  for (const char* address : {"Q2", "Q1", "Q2", "", "   ", "Q2", "q1"}) {
    table.count(addressKey(address));
  }
  std::vector<TallyEntry> entries = table.sortedEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(keyText(entries[0].key), "Q1     ");
  EXPECT_EQ(entries[0].tally, 1u);
  EXPECT_EQ(keyText(entries[1].key), "Q2     ");
  EXPECT_EQ(entries[1].tally, 3u);
  EXPECT_EQ(keyText(entries[2].key), "q1     ");
  EXPECT_EQ(entries[2].tally, 1u);
}

TEST(TallyTableTest, FullTableAddsNoKeyAndKeepsCountingItsOwn) {
  TallyTable table;
  auto key = [](int i) {
    // Adding 1000 gives each number four digits, so the keys sort in the order of i and the first
    // and last entries are known.
    return addressKey(std::string("K").append(std::to_string(1000 + i)));
  };
  for (int i = 0; i < 400; ++i) table.count(key(i));
  ASSERT_EQ(table.size(), 400u);
  table.count(addressKey("A"));  // would sort first
  table.count(key(0));
  table.count(addressKey("Z"));
  table.count(key(399));
  table.count(key(0));
  // The blank key must not disturb a full table either.
  table.count(addressKey(""));
  std::vector<TallyEntry> entries = table.sortedEntries();
  ASSERT_EQ(entries.size(), 400u);
  EXPECT_EQ(table.size(), 400u);
  EXPECT_EQ(entries.front().key, key(0));
  EXPECT_EQ(entries.front().tally, 3u);
  EXPECT_EQ(entries.back().key, key(399));
  EXPECT_EQ(entries.back().tally, 2u);
  for (std::size_t i = 1; i + 1 < entries.size(); ++i) {
    ASSERT_EQ(entries[i].tally, 1u) << keyText(entries[i].key);
  }
}

TEST(TallyTableTest, KeysThatCollideInTheirSlotsStayApart) {
  // Many keys that differ only in one byte, and all 400 places in use, so
  // that probing runs over occupied slots.
  TallyTable table;
  std::vector<AddressKey> keys;
  for (int i = 0; i < 400; ++i) {
    std::string address = "AA";
    address += static_cast<char>(i / 256);
    // The high byte comes first, so the keys sort in the order of i: 255 gives 00h FFh and 256
    // gives 01h 00h.
    address += static_cast<char>(i % 256);
    keys.push_back(addressKey(address));
  }
  for (int round = 1; round <= 3; ++round) {
    // Round 1 counts every key, round 2 those with an even index, round 3 those divisible by
    // three. Key 6 ends with 3, key 4 with 2 and key 1 with 1, so neighbouring entries differ and
    // a count given to the wrong key shows.
    for (std::size_t i = 0; i < keys.size(); i += round) table.count(keys[i]);
  }
  std::vector<TallyEntry> entries = table.sortedEntries();
  ASSERT_EQ(entries.size(), 400u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint64_t expected = 1 + (i % 2 == 0) + (i % 3 == 0);
    ASSERT_EQ(entries[i].key, keys[i]) << "entry " << i;
    ASSERT_EQ(entries[i].tally, expected) << "entry " << i;
  }
}

}  // namespace
}  // namespace korvan
