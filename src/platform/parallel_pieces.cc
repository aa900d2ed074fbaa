#include "platform/parallel_pieces.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace korvan {

void runPieces(std::size_t count,
               const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(count);
  auto runPiece = [&](std::size_t piece) {
    try {
      work(piece);
    } catch (...) {
      failures[piece] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> leftOver;  // pieces whose thread did not start
  threads.reserve(count);
  for (std::size_t piece = 1; piece < count; ++piece) {
    try {
      threads.emplace_back(runPiece, piece);
    } catch (const std::system_error&) {
      leftOver.push_back(piece);
    }
  }
  if (count > 0) runPiece(0);
  for (std::size_t piece : leftOver) runPiece(piece);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace korvan
