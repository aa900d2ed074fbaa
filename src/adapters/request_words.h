// What a user of a host BBS types to ask for a listing, and the request line
// korvan is asked with. The user's words are those of one table (kUserWords
// in request_words.cc): AT or TO with an optional record type, ?, H or I;
// B, BYE, Q or QUIT leaves; a leading WP stands for the BBS command after it,
// as the information reply tells users "WP ?". Anything else is answered
// with the hint. Only call signs of letters and digits and words from this
// fixed set ever reach a request line; the hints and the programs' help
// texts are built from the same table.
#ifndef KORVAN_ADAPTERS_REQUEST_WORDS_H_
#define KORVAN_ADAPTERS_REQUEST_WORDS_H_

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace korvan {

// The one line a user gets for words that ask for nothing Korvan answers:
// "Korvan white pages: AT [type], TO [type], ? for help, I for information"
// and, where the user is in a conversation (a PG program, a session),
// ", B to leave". Mail has no conversation to leave.
enum class Conversation { kYes, kNo };
Text hintText(Conversation conversation);

// The words as the programs' help texts name them: "AT [type], TO [type],
// ?, H, I" and "B, BYE, Q or QUIT".
Text requestWordsList();
Text leaveWordsList();
// The word that may stand before a BBS command: "WP".
std::string_view bbsCommandPrefix();

// The longest call sign taken, without its SSID.
inline constexpr std::size_t kLongestCallSign = 9;

// A request as korvan's request line carries it: the command word and the
// argument (a record type, "?", "H", "I" or nothing), in upper case.
struct Request {
  Text commandWord;
  Text argument;
  bool operator==(const Request&) const = default;
};

// What the user's words mean. Each adapter acts on it by a switch without
// default, so that a new meaning does not compile until every adapter
// answers it; a word never changes what korvan replies, it maps to a
// request line or to what the adapter itself answers.
enum class WordsMeaning { kRequest, kLeave, kNoRequest };

struct UserWords {
  WordsMeaning meaning = WordsMeaning::kNoRequest;
  Request request;  // for kRequest only
};

enum class WordRole {
  kCommand,    // AT or TO, with an optional record type
  kAskedOfAt,  // alone, asked as AT's argument
  kLeave,      // ends a conversation
  kPrefix,     // stands before the BBS command it belongs to
};

struct UserWord {
  std::string_view word;  // upper case
  WordRole role;
  std::string_view hint;  // what the hint says of it; empty: left out
};

// Every word a user may type (kUserWords), in the order the hint and help
// name them: the table the adapters' contract test runs through each.
std::span<const UserWord> userWordTable();

// Splits text into words at blanks, tabs, CRs and LFs.
std::vector<std::string_view> splitWords(std::string_view text);

// What the words ask for, in any letter case. "?", "H" and "I" alone are
// asked as the argument of AT, where korvan looks for them.
UserWords readUserWords(const std::vector<std::string_view>& words);
UserWords readUserWords(std::string_view line);

// The call sign of CALL or CALL-SSID in upper case, without the SSID, or
// nothing when it is not 1 to kLongestCallSign letters and digits with an
// optional SSID of one or two digits.
std::optional<Text> callSignOf(std::string_view callSsid);

// "@<replyName> <<callSign>> *<command word> <argument>", the argument and
// its blank left out when empty.
Text requestLineFor(std::string_view replyName, std::string_view callSign,
                    const Request& request);

// The request as the user's words: "AT U", "TO", "AT ?".
Text requestWords(const Request& request);

}  // namespace korvan

#endif  // KORVAN_ADAPTERS_REQUEST_WORDS_H_
