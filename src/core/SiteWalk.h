#pragma once
// Reading the per-site settings for one step of the site walk.

#include "core/SiteValues.h"

namespace quorvel {

struct Settings;

// The values of site `siteNumber` (from 1). `lastXmlSite` decides the next
// XML site prefix (empty for the last XML site itself).
SiteValues readSiteValues(const Settings& settings, int siteNumber, int lastXmlSite);

// The highest site of the walk (site 1, then each following site while its
// prefix is not empty) whose 2-way flag is "1"; 1 when none is.
int lastXmlSite(const Settings& settings);

// The prefix of the first site j with fromIndex < j <= toIndex whose 2-way
// flag is "1"; empty when fromIndex >= toIndex or there is none.
QString NextXmlSitePrefix(const Settings& settings, int fromIndex, int toIndex);

// Whether the site walk processes site `siteNumber`: it has a web database
// or a REST API key. A site with neither is passed over, whatever its flags.
bool siteIsWalked(const Settings& settings, int siteNumber);

// The web store number: the second "_"-separated part of a database name.
QString storeIdOf(const QString& databaseName);

} // namespace quorvel
