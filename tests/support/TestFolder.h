#pragma once
// A program folder of its own for one test, removed afterwards, with the
// objects a processing step expects around it.

#include "core/AppState.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "support/FakeClock.h"
#include "support/FakePerson.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace quorvel::testing {

struct TestProgram {
    QTemporaryDir dir;
    Settings settings;
    PlatformConfig platform;
    AppState state;
    FakePerson person;
    FakeClock clock;
    Log log{dir.path(), clock};
    Context ctx{settings, platform, state, person, clock, log, dir.path()};

    QString folder() const { return dir.path(); }
    // The bytes of this month's log file (empty when none was written).
    QByteArray logBytes() const;
};

QByteArray readFileBytes(const QString& path);

} // namespace quorvel::testing
