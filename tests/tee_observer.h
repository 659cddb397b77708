// Listeners that pass every notice on to several others, in the order they were given.
#pragma once

#include <initializer_list>
#include <vector>

#include "game/game_events.h"
#include "services/observer.h"

namespace brax::test {

// Fans each notice out to a list of listeners, calling them one after another in list order before
// returning. The pointers are borrowed and are called without a null check, so each must be valid
// and outlive its use here. Adding a listener from inside a notice would grow the vector while it
// is being looped over, so add them between notices.
class Tee : public Observer {
  public:
    Tee(std::initializer_list<Observer*> observers) : observers_(observers) {}
    void add(Observer* observer) { observers_.push_back(observer); }

    void on_mode(int mode) override {
        for (Observer* o : observers_) o->on_mode(mode);
    }
    // The listeners share one view of the text; one that keeps it must copy the characters.
    void on_text(int row, int col, int colour, std::string_view text) override {
        for (Observer* o : observers_) o->on_text(row, col, colour, text);
    }
    void on_scroll() override {
        for (Observer* o : observers_) o->on_scroll();
    }
    void on_key(std::string_view key) override {
        for (Observer* o : observers_) o->on_key(key);
    }
    void on_tone(int freq, int units) override {
        for (Observer* o : observers_) o->on_tone(freq, units);
    }

  private:
    std::vector<Observer*> observers_;
};

// Does the same for game events, with the same rules on lifetime and adding.
class TeeEvents : public GameEvents {
  public:
    TeeEvents(std::initializer_list<GameEvents*> listeners) : listeners_(listeners) {}
    void add(GameEvents* listener) { listeners_.push_back(listener); }

    void on_obstacles(const GameState& s) override {
        for (GameEvents* l : listeners_) l->on_obstacles(s);
    }
    void on_pass(int n, const GameState& s) override {
        for (GameEvents* l : listeners_) l->on_pass(n, s);
    }
    void on_weapon(Weapon weapon, bool hit) override {
        for (GameEvents* l : listeners_) l->on_weapon(weapon, hit);
    }

  private:
    std::vector<GameEvents*> listeners_;
};

}  // namespace brax::test
