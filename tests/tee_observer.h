// An observer that passes every notice on to several others, in the order they were given.
#pragma once

#include <initializer_list>
#include <vector>

#include "services/observer.h"

namespace brax::test {

class Tee : public Observer {
  public:
    Tee(std::initializer_list<Observer*> observers) : observers_(observers) {}
    void add(Observer* observer) { observers_.push_back(observer); }

    void on_mode(int mode) override {
        for (Observer* o : observers_) o->on_mode(mode);
    }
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
    void on_obstacles(const std::array<std::array<float, 2>, 10>& corners) override {
        for (Observer* o : observers_) o->on_obstacles(corners);
    }
    void on_pass(const Pass& pass) override {
        for (Observer* o : observers_) o->on_pass(pass);
    }
    void on_weapon(std::string_view kind, bool hit) override {
        for (Observer* o : observers_) o->on_weapon(kind, hit);
    }

  private:
    std::vector<Observer*> observers_;
};

}  // namespace brax::test
