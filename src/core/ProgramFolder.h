#pragma once
// The program's folder: where tirovan.ini, platform.ini and the monthly logs
// live. Only start-up asks for it; everything else takes Context::programFolder
// so tests can point it at a folder of their own.

#include <QCoreApplication>
#include <QString>

namespace quorvel {

inline QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace quorvel
