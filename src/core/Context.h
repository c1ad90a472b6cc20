#pragma once
// Everything a processing step needs from the program, passed in rather than
// reached through globals so tests can build one around a temporary folder.

#include <QString>

namespace quorvel {

struct Settings;
struct PlatformConfig;
struct AppState;
class Person;
class Clock;
class Log;

inline constexpr char kProgramTitle[] = "Quorvel";

struct Context {
    Settings& settings;
    PlatformConfig& platform;
    AppState& state;
    Person& person;
    Clock& clock;
    Log& log;
    QString programFolder;
};

} // namespace quorvel
