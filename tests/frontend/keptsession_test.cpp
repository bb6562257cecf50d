// SPDX-License-Identifier: MIT
// The lifecycle of kept sessions against a store in memory: the steps one
// by one, then random interleavings of everything front ends do (type,
// continue, stop, new session, open, kill, several at once, a store that
// refuses writes), with the rule checked after every step: every input
// that reached the store is in an offered session or a live one, as it
// was typed, and, while no Continue is under way and the store has
// refused nothing, in exactly one.
#include "frontend/keptsession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace frontend {
namespace {

class FakeStore : public LogStore {
 public:
  struct Log {
    std::string text;
    std::int64_t modified = 0;
    std::optional<std::string> note;
  };

  std::vector<Listed> list() override {
    std::vector<Listed> listed;
    for (const auto& [id, log] : logs) listed.push_back({id, log.modified, std::int64_t(log.text.size())});
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.modified > b.modified; });
    return listed;
  }
  std::string newId() override { return "log" + std::to_string(++made); }
  std::optional<std::string> read(const std::string& id) override {
    const auto log = logs.find(id);
    return log == logs.end() ? std::nullopt : std::optional<std::string>(log->second.text);
  }
  bool exists(const std::string& id) override { return logs.contains(id); }
  bool append(const std::string& id, std::string_view text) override {
    if (refuses()) return false;
    logs[id].text += text;
    logs[id].modified = ++clock;
    return true;
  }
  bool replace(const std::string& id, std::string_view text) override {
    if (refuses()) return false;
    logs[id].text = text;
    logs[id].modified = ++clock;
    return true;
  }
  void remove(const std::string& id) override { logs.erase(id); }
  std::optional<std::string> note(const std::string& id) override {
    const auto log = logs.find(id);
    return log == logs.end() ? std::nullopt : log->second.note;
  }
  bool writeNote(const std::string& id, std::string_view text) override {
    if (refuses() || !logs.contains(id)) return false;
    logs[id].note = std::string(text);
    return true;
  }
  void removeNote(const std::string& id) override {
    if (logs.contains(id)) logs[id].note.reset();
  }
  std::unique_ptr<Lock> lock(const std::string& id) override {
    if (!locks.insert(id).second) return nullptr;
    return std::make_unique<Held>(*this, id);
  }
  bool held(const std::string& id) override { return locks.contains(id); }

  // The share of writes refused, and whether any was.
  double failing = 0;
  bool refused = false;
  std::mt19937* random = nullptr;
  std::map<std::string, Log> logs;
  std::set<std::string> locks;

 private:
  class Held : public Lock {
   public:
    Held(FakeStore& store, std::string id) : store_(store), id_(std::move(id)) {}
    ~Held() override { store_.locks.erase(id_); }

   private:
    FakeStore& store_;
    std::string id_;
  };

  bool refuses() {
    if (failing <= 0 || std::uniform_real_distribution<double>(0, 1)(*random) >= failing) return false;
    refused = true;
    return true;
  }

  int made = 0;
  std::int64_t clock = 0;
};

// A window or a tab: its session kept in the store. Killing one lets go
// of its locks and loses what it held in memory only.
struct FrontEnd {
  explicit FrontEnd(FakeStore& store) : kept(std::make_unique<KeptSession>(*session, &store)) { kept->start(); }
  std::unique_ptr<Session> session = std::make_unique<Session>();
  std::unique_ptr<KeptSession> kept;

  void type(const std::string& line) {
    if (session->run(line) != nullptr) kept->keep(session->transcript().size() - 1);
  }
  Session::Piece piece(std::size_t most) {
    const Session::Piece piece = session->replay(most);
    kept->keep(piece.first);
    if (piece.ended) kept->replayEnded(piece);
    return piece;
  }
  void runToTheEnd() {
    while (!piece(Session::pieceInputs).ended) {
    }
  }
};

std::vector<std::string> inputsOf(const std::string& text) {
  std::vector<std::string> inputs;
  for (const sessionfile::Recorded& recorded : sessionfile::parse(text)) inputs.push_back(recorded.input);
  return inputs;
}

std::string fileOf(const std::vector<std::string>& inputs) {
  std::string text = std::string(sessionfile::firstLine) + '\n';
  for (const std::string& input : inputs) sessionfile::appendEntry(text, input, "1");
  return text;
}

std::vector<std::string> offered(FakeStore& store) {
  std::vector<std::string> ids;
  for (const LogStore::Listed& log : SessionKeeper::ended(store)) ids.push_back(log.id);
  return ids;
}

TEST(KeptSession, ContinuedSessionGoesOnceThisLogHoldsIt) {
  FakeStore store;
  {
    FrontEnd first(store);
    for (int i = 0; i < 5; ++i) first.type("a = " + std::to_string(i));
  }
  const std::vector<std::string> ended = offered(store);
  ASSERT_EQ(ended.size(), 1u);
  FrontEnd next(store);
  FrontEnd other(store);
  ASSERT_FALSE(next.kept->beginContinue(ended[0], "Continued"));
  // Held by the one continuing it: not offered, not another's to take.
  EXPECT_TRUE(offered(store).empty());
  EXPECT_EQ(other.kept->beginContinue(ended[0], "Continued").why, KeptSession::Refusal::Why::Held);
  EXPECT_EQ(next.kept->beginContinue(ended[0], "Continued").why, KeptSession::Refusal::Why::Replaying);
  next.runToTheEnd();
  EXPECT_FALSE(store.exists(ended[0]));
  EXPECT_EQ(inputsOf(*store.read(next.kept->logId())).size(), 5u);
  EXPECT_EQ(other.kept->beginContinue(ended[0], "Continued").why, KeptSession::Refusal::Why::Gone);
}

TEST(KeptSession, StoppedContinueLeavesTheRestAndWhatIsTypedAfterIsOffered) {
  FakeStore store;
  std::vector<std::string> typed;
  {
    FrontEnd first(store);
    for (int i = 0; i < 10; ++i) {
      typed.push_back("a = " + std::to_string(i));
      first.type(typed.back());
    }
  }
  const std::string old = offered(store).at(0);
  {
    FrontEnd next(store);
    ASSERT_FALSE(next.kept->beginContinue(old, "Continued"));
    next.piece(4);
    next.session->stop();
    EXPECT_FALSE(next.piece(4).complete);
    EXPECT_EQ(inputsOf(*store.read(old)), std::vector<std::string>(typed.begin() + 4, typed.end()));
    EXPECT_EQ(next.kept->stoppedContinue(), old);
    next.type("after = 1");
  }
  // Both offered, each input once: the first part with what was typed
  // after the Stop, and the rest.
  std::vector<std::string> all;
  for (const std::string& id : offered(store)) {
    const std::vector<std::string> inputs = inputsOf(*store.read(id));
    all.insert(all.end(), inputs.begin(), inputs.end());
  }
  std::sort(all.begin(), all.end());
  std::vector<std::string> expected = typed;
  expected.push_back("after = 1");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

TEST(KeptSession, WhatAKilledContinueCopiedIsNotOfferedBesideItsOriginal) {
  FakeStore store;
  {
    FrontEnd first(store);
    for (int i = 0; i < 10; ++i) first.type("a = " + std::to_string(i));
  }
  const std::string old = offered(store).at(0);
  std::string copy;
  {
    FrontEnd killed(store);
    killed.type("own = 1");
    ASSERT_FALSE(killed.kept->beginContinue(old, "Continued"));
    killed.piece(6);
    copy = killed.kept->logId();
  }
  // The original is offered, and the killed one's own input; its copy of
  // the first six is taken out again.
  const std::vector<std::string> ended = offered(store);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(inputsOf(*store.read(copy)), std::vector<std::string>{"own = 1"});
  EXPECT_EQ(inputsOf(*store.read(old)).size(), 10u);
}

TEST(KeptSession, NewSessionAsksBeforeDroppingWhatTheStoreRefused) {
  FakeStore store;
  std::mt19937 random(1);
  store.random = &random;
  FrontEnd end(store);
  store.failing = 1;
  end.type("lost = 1");
  EXPECT_FALSE(end.kept->complete());
  EXPECT_EQ(end.kept->restart(false), KeptSession::Restart::Unkept);
  EXPECT_EQ(end.session->transcript().size(), 1u);
  store.failing = 0;
  EXPECT_EQ(end.kept->restart(false), KeptSession::Restart::Done);
  EXPECT_EQ(inputsOf(*store.read(offered(store).at(0))), std::vector<std::string>{"lost = 1"});
}

// Random interleavings, each of `steps` steps, checked after every one.
void interleave(unsigned seed, int steps, bool refusing) {
  std::mt19937 random(seed);
  FakeStore store;
  store.random = &random;
  std::vector<std::unique_ptr<FrontEnd>> ends;
  ends.push_back(std::make_unique<FrontEnd>(store));
  std::set<std::string> reached;
  int made = 0;
  const auto pick = [&](std::size_t n) { return std::size_t(std::uniform_int_distribution<std::size_t>(0, n - 1)(random)); };
  // Beyond the newest few, ended sessions are forgotten by design: those
  // that may go at this step (when a front end ends, its own log and the
  // one it held to continue end too), with what they hold.
  std::set<std::string> forgotten;
  for (int step = 0; step < steps; ++step) {
    std::map<std::string, std::string> oldest;
    std::size_t endedSeen = 0;
    for (const LogStore::Listed& log : store.list()) {
      if (!store.held(log.id) && log.size > std::int64_t(sizeof(sessionfile::firstLine)) &&
          ++endedSeen > SessionKeeper::kept - 2) {
        oldest[log.id] = store.logs[log.id].text;
      }
    }
    FrontEnd& end = *ends[pick(ends.size())];
    const bool idle = end.session->idle();
    std::string what;
    switch (pick(10)) {
      case 0:
      case 1:
        what = "type";
        end.type("t = " + std::to_string(++made));
        break;
      case 2:
        if (const std::vector<std::string> ended = offered(store); idle && !ended.empty()) {
          what = "continue";
          end.kept->beginContinue(ended[pick(ended.size())], "Continued");
        } else if (const auto stopped = end.kept->stoppedContinue(); idle && stopped) {
          what = "go on";
          end.kept->beginContinue(*stopped, "Continued");
        }
        break;
      case 3:
      case 4:
        what = "piece";
        end.piece(1 + pick(3));
        break;
      case 5:
        what = "stop";
        end.session->stop();
        break;
      case 6:
        what = "new session";
        end.kept->restart(pick(4) == 0);
        break;
      case 7:
        if (idle) {
          what = "open";
          std::vector<std::string> file;
          for (std::size_t i = pick(4); i > 0; --i) file.push_back("f = " + std::to_string(++made));
          end.kept->beginOpen(fileOf(file), "file.calc", "Opened file.calc");
        }
        break;
      case 8:
        what = "kill and start again";
        for (auto& one : ends) {
          if (one.get() == &end) one = std::make_unique<FrontEnd>(store);
        }
        break;
      case 9:
        if (ends.size() < 3 && pick(2) == 0) {
          what = "another front end";
          ends.push_back(std::make_unique<FrontEnd>(store));
        } else if (refusing) {
          what = "store refusing";
          store.failing = store.failing > 0 ? 0 : 0.3;
        }
        break;
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what);
    for (const auto& [id, text] : oldest) {
      if (store.exists(id)) continue;
      for (const std::string& input : inputsOf(text)) forgotten.insert(input);
    }
    // Whatever reached the store must stay reachable.
    for (const auto& [id, log] : store.logs) {
      for (const std::string& input : inputsOf(log.text)) reached.insert(input);
    }
    const std::vector<std::string> ended = offered(store);
    std::map<std::string, int> copies;
    for (const auto& [id, log] : store.logs) {
      if (!store.held(id) && std::find(ended.begin(), ended.end(), id) == ended.end()) continue;
      for (const std::string& input : inputsOf(log.text)) ++copies[input];
    }
    bool continuing = false;
    for (const auto& one : ends) {
      const Session::Source* source = one->session->replaying();
      continuing = continuing || (source != nullptr && source->kind == Session::Source::Kind::Log);
    }
    for (const std::string& input : reached) {
      if (forgotten.contains(input)) continue;
      ASSERT_GE(copies[input], 1) << input << " is lost";
      if (!continuing && !store.refused) {
        ASSERT_EQ(copies[input], 1) << input << " is offered twice";
      }
    }
  }
}

TEST(KeptSessionModel, NoInputIsEverLostOrOfferedTwice) {
  for (unsigned seed = 1; seed <= 100; ++seed) interleave(seed, 500, false);
}

TEST(KeptSessionModel, NoInputIsLostWhenTheStoreRefusesWrites) {
  for (unsigned seed = 1; seed <= 100; ++seed) interleave(1000 + seed, 500, true);
}

}  // namespace
}  // namespace frontend
