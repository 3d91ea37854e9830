# What `./zentio package` installs into the two Debian packages, and how CPack builds them.
#   zentio-appserver: the server and zentioctl in /usr/sbin, its systemd units, the zentio system user (postinst).
#   zentio-client: zentio-shell with the module, the suite's libraries and the tools in /usr/lib/zentio (the shell
#   and the module look for each other there, beside themselves), launchers in /usr/bin, desktop entry and icons.
set(ZENTIO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZENTIO_CLIENT_LIBDIR lib/zentio)

install(TARGETS zentio-appserver zentioctl RUNTIME DESTINATION sbin COMPONENT appserver)
file(GLOB ZENTIO_SYSTEMD_UNITS CONFIGURE_DEPENDS ${ZENTIO_PACKAGING_DIR}/systemd/*.service
     ${ZENTIO_PACKAGING_DIR}/systemd/*.timer)
install(FILES ${ZENTIO_SYSTEMD_UNITS} DESTINATION /lib/systemd/system COMPONENT appserver)

install(TARGETS zentio-shell zentio-democards zentio-cards RUNTIME DESTINATION ${ZENTIO_CLIENT_LIBDIR} COMPONENT client)
# Loaded with dlopen by name, never linked: no soname links, and not executable, as Debian wants shared objects.
install(TARGETS CNmVorel zquerror zqunota zqucorreo zqurgrafica zqumanrepo LIBRARY DESTINATION ${ZENTIO_CLIENT_LIBDIR} COMPONENT client
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ NAMELINK_SKIP)
set(ZENTIO_LAUNCHERS ${PROJECT_BINARY_DIR}/packaging/bin)
file(MAKE_DIRECTORY ${ZENTIO_LAUNCHERS})
foreach(program zentio-shell zentio-democards zentio-cards)
  file(CREATE_LINK ../${ZENTIO_CLIENT_LIBDIR}/${program} ${ZENTIO_LAUNCHERS}/${program} SYMBOLIC)
  install(FILES ${ZENTIO_LAUNCHERS}/${program} DESTINATION bin COMPONENT client)
endforeach()
install(FILES ${ZENTIO_PACKAGING_DIR}/zentio-shell.desktop DESTINATION share/applications COMPONENT client)
install(FILES ${ZENTIO_PACKAGING_DIR}/icons/zentio-shell.svg DESTINATION share/icons/hicolor/scalable/apps
        COMPONENT client)
install(FILES ${ZENTIO_PACKAGING_DIR}/icons/zentio-shell.png DESTINATION share/icons/hicolor/48x48/apps
        COMPONENT client)

# Each package carries its copyright and a changelog in Debian's format, compressed as Debian expects.
set(ZENTIO_DEB_DATE "Thu, 24 Dec 2026 12:00:00 +0000")
foreach(package zentio-appserver zentio-client)
  set(doc ${PROJECT_BINARY_DIR}/packaging/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(WRITE ${doc}/changelog "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
                              "  * Release ${PROJECT_VERSION}.\n\n -- Zentio <soporte@zentio.example>  ${ZENTIO_DEB_DATE}\n")
  execute_process(COMMAND gzip -9nf ${doc}/changelog)
  if(package STREQUAL "zentio-appserver")
    set(component appserver)
  else()
    set(component client)
  endif()
  install(FILES ${doc}/changelog.gz ${ZENTIO_PACKAGING_DIR}/debian/copyright DESTINATION share/doc/${package}
          COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/zentio-appserver COMPONENT appserver)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentio)
set(CPACK_PACKAGE_VENDOR Zentio)
set(CPACK_PACKAGE_CONTACT "Zentio <soporte@zentio.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL appserver client)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_APPSERVER_PACKAGE_NAME zentio-appserver)
set(CPACK_DEBIAN_APPSERVER_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_APPSERVER_PACKAGE_CONTROL_EXTRA ${ZENTIO_PACKAGING_DIR}/debian/zentio-appserver/postinst)
set(CPACK_COMPONENT_APPSERVER_DESCRIPTION
    "Zentio application server\nThe gRPC application server of the Zentio HR and payroll suite, on SQLite or\nPostgreSQL, with zentioctl to set up and keep an installation and a hardened\nsystemd unit that runs it as the zentio system user.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME zentio-client)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "Zentio card-request screen\nzentio-shell with the card-request module of the Zentio HR and payroll suite,\nthe suite's error and note libraries, and zentio-democards, which works the\nscreen without a display.")

include(CPack)
