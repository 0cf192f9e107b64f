# The Debian package: `cpack -G DEB` in a Release build (scripts/package.sh).
# Its dependencies come from dpkg-shlibdeps; the ODBC drivers are only
# recommended, as a site needs the one of its own database.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Message repository maintainers <maintainers@messagerepo.example.org>"
  CACHE STRING "Maintainer field of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "import XML Schemas and DTDs into a message repository")
set(CPACK_PACKAGE_DESCRIPTION
  "Six console programs that maintain message definitions in a relational
message repository reached through ODBC: xsdload and dtdload import an XML
Schema or a Document Type Definition as one new message of a message set,
setcreate adds a message set, setpurge deletes one and setshow lists them;
msgshow shows a message as a tree or writes it as an XSD, a DTD or JSON.
A script in /usr/share/messagerepo makes a new repository on SQLite,
PostgreSQL or MariaDB with its ODBC data source.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, odbc-postgresql, odbc-mariadb, sqlite3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client, mariadb-client")
# Files and folders as root owns them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
include(CPack)
