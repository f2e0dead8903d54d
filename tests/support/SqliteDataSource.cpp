/*
 * Points ODBCSYSINI and ODBCINI into a temporary folder for the object's lifetime and builds a
 * DSN-less connection string to a SQLite file there.
 */
#include "tests/support/SqliteDataSource.h"

namespace testing_support {

SqliteDataSource::SqliteDataSource()
    : database_(folder_.Path() / "test.db"), systemIni_("ODBCSYSINI", folder_.Path().string()),
      userIni_("ODBCINI", (folder_.Path() / "odbc.ini").string()) {}

std::string SqliteDataSource::ConnectionString(const std::string& options) const {
    std::string text = std::string("Driver=") + SQLITE_ODBC_DRIVER + ";Database=" + database_.string();
    if (!options.empty()) {
        text += ";" + options;
    }
    return text;
}

} // namespace testing_support
