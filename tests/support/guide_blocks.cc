/*
 * Finds a marker line in a Markdown file and returns the indented code block after it, with
 * helpers that adapt the lines for a test. guideBlock() turns a guide's name into a path,
 * markedBlock() searches and leaves the cutting to indentedBlock(), and guideLine() insists on a
 * single line. A block that cannot be taken is reported through blockProblem(), which puts file
 * and block into the message. Nothing is cached: each call reads the file again.
 */
#include "support/guide_blocks.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/scratch_directory.h"

namespace korvan::testing {
namespace {

// Only spaces count, so a line that starts with a tab has indentation 0.
std::size_t indentationOf(std::string_view line) {
  std::size_t blanks = line.find_first_not_of(' ');
  return blanks == std::string_view::npos ? line.size() : blanks;
}

// The CR is in the set because getline leaves it on the lines of a CR LF file.
bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::runtime_error blockProblem(const std::filesystem::path& file,
                                std::string_view name,
                                std::string_view problem) {
  return std::runtime_error(file.string() + ", block " + std::string(name) +
                            ": " + std::string(problem));
}

// The block's lines from start on, the indentation of the first taken off.
std::vector<std::string> indentedBlock(const std::vector<std::string>& lines,
                                       std::size_t start) {
  std::size_t indentation = indentationOf(lines[start]);
  std::vector<std::string> block;
  for (std::size_t i = start; i < lines.size(); ++i) {
    // Blank lines pass before the indentation test: an empty one is 0 deep and would end the block
    // early.
    if (isBlank(lines[i])) {
      block.emplace_back();
      continue;
    }
    // A deeper line stays and keeps its surplus: 6 spaces under an indentation of 4 leave 2.
    if (indentationOf(lines[i]) < indentation) break;
    block.push_back(lines[i].substr(indentation));
  }
  while (!block.empty() && block.back().empty()) block.pop_back();
  return block;
}

}  // namespace

std::vector<std::string> guideBlock(std::string_view guide,
                                    std::string_view name) {
  return markedBlock(
      std::filesystem::path(KORVAN_DOCS_DIR) / (std::string(guide) + ".md"),
      name);
}

std::vector<std::string> markedBlock(const std::filesystem::path& file,
                                     std::string_view name) {
  const std::string guide = file.string();
  std::optional<std::string> text = readFileIfThere(file);
  if (!text) throw blockProblem(guide, name, "cannot be read");
  const std::vector<std::string> lines = linesOf(*text);
  const std::string marker = "<!-- guide: " + std::string(name) + " -->";
  // lines.size() is no valid index, so it stands for "not found yet"; the loop goes on after a hit
  // to notice a second marker.
  std::size_t found = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(marker) == std::string::npos) continue;
    if (found != lines.size()) throw blockProblem(guide, name, "marked twice");
    found = i;
  }
  if (found == lines.size()) throw blockProblem(guide, name, "no such marker");
  std::size_t start = found + 1;
  while (start < lines.size() && isBlank(lines[start])) ++start;
  // The size test must come first, as lines[start] does not exist when only blank lines follow the
  // marker. The 4 spaces count from the marker line's own indentation: a marker 3 deep in a list
  // item needs code at 7 or more.
  if (start == lines.size() ||
      indentationOf(lines[start]) < indentationOf(lines[found]) + 4) {
    throw blockProblem(guide, name, "no indented code block after the marker");
  }
  return indentedBlock(lines, start);
}

std::string guideLine(std::string_view guide, std::string_view name) {
  std::vector<std::string> block = guideBlock(guide, name);
  if (block.size() != 1) {
    throw blockProblem(std::string(guide), name,
                       "holds " + std::to_string(block.size()) +
                           " lines where one is expected");
  }
  return block[0];
}

std::vector<std::string> guideLinesWithout(
    const std::vector<std::string>& block, std::string_view commentStarts) {
  std::vector<std::string> kept;
  for (const std::string& line : block) {
    if (isBlank(line)) continue;
    if (commentStarts.find(line[0]) != std::string_view::npos) continue;
    kept.push_back(line);
  }
  return kept;
}

std::string withPlaces(std::string text, const Places& places) {
  for (const auto& [installed, tested] : places) {
    // The search resumes behind the inserted text, so 8011 replaced by 38011 is not found again
    // inside its own replacement. A later pair does search what earlier pairs put in.
    for (std::size_t at = text.find(installed); at != std::string::npos;
         at = text.find(installed, at + tested.size())) {
      text.replace(at, installed.size(), tested);
    }
  }
  return text;
}

std::vector<std::string> wordsOf(std::string_view line) {
  if (line.find_first_of("\"'\\") != std::string_view::npos) {
    throw std::runtime_error("a set-up line with quotes: " + std::string(line));
  }
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace korvan::testing
