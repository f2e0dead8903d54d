#pragma once

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <string>

namespace testing_support {

// A SQLite database file in a folder of its own, reached through the SQLite ODBC driver by a
// connection string without a DSN. The driver manager reads its configuration from that folder,
// never from /etc or the user's home.
class SqliteDataSource {
public:
    SqliteDataSource();
    SqliteDataSource(const SqliteDataSource&) = delete;
    SqliteDataSource& operator=(const SqliteDataSource&) = delete;

    // "Driver=<the driver's path>;Database=<the file>", followed by ";" and options when given
    // ("StepAPI=1" steps rows at fetch).
    std::string ConnectionString(const std::string& options = "") const;
    const std::filesystem::path& DatabasePath() const { return database_; }

private:
    ScopedTempDir folder_;
    std::filesystem::path database_;
    ScopedEnv systemIni_;
    ScopedEnv userIni_;
};

} // namespace testing_support
