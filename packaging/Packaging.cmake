# Debian packages of a station (scripts/package.sh runs CPack on a product build):
#   zanto-checkpoint        the library and the host program in /usr/lib/zanto-checkpoint (the host
#                           finds the library beside itself; /usr/bin/zanto-host links to it), the
#                           host database scripts in /usr/share/zanto-checkpoint/db and the
#                           settings template /etc/zanto-checkpoint/checkpoint.ini (a conffile,
#                           0640: it will hold the role password)
#                           The line panel zanto-panel in /usr/bin, its settings template
#                           /etc/zanto-checkpoint/panel.conf (a conffile, 0640) and its systemd
#                           unit zanto-panel.service (not enabled: README, "Line panel").
#   zanto-checkpoint-tools  the reader, label-printer and platform stand-ins in /usr/bin
set(ZANTO_PACKAGE_VERSION 1.0.0)
set(ZANTO_PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZANTO_PRIVATE_DIR lib/zanto-checkpoint)

install(TARGETS zantocheckpoint LIBRARY DESTINATION ${ZANTO_PRIVATE_DIR} COMPONENT checkpoint)
install(TARGETS zanto-host RUNTIME DESTINATION ${ZANTO_PRIVATE_DIR} COMPONENT checkpoint)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../${ZANTO_PRIVATE_DIR}/zanto-host ${CMAKE_BINARY_DIR}/packaging/zanto-host
     SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/zanto-host DESTINATION bin COMPONENT checkpoint)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/db/ DESTINATION share/zanto-checkpoint/db
        COMPONENT checkpoint PATTERN tests EXCLUDE)
install(FILES ${ZANTO_PACKAGE_DIR}/checkpoint.ini DESTINATION /etc/zanto-checkpoint
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ COMPONENT checkpoint)

install(TARGETS zanto-panel RUNTIME DESTINATION bin COMPONENT checkpoint)
install(FILES ${ZANTO_PACKAGE_DIR}/panel.conf DESTINATION /etc/zanto-checkpoint
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ COMPONENT checkpoint)
install(FILES ${ZANTO_PACKAGE_DIR}/zanto-panel.service DESTINATION /lib/systemd/system
        COMPONENT checkpoint)

install(TARGETS zanto-reader-sim zanto-label-printer zanto-platform-sim
        RUNTIME DESTINATION bin COMPONENT tools)

# Debian's documentation files: the copyright and a compressed changelog in each package (a
# native package's changelog is changelog.gz).
string(TIMESTAMP ZANTO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(pkg zanto-checkpoint zanto-checkpoint-tools)
    set(changelog ${CMAKE_BINARY_DIR}/packaging/${pkg}/changelog)
    file(WRITE ${changelog}
         "${pkg} (${ZANTO_PACKAGE_VERSION}) stable; urgency=medium\n\n"
         "  * Station packages of the traceability checkpoint.\n\n"
         " -- Zanto TI <ti@zanto.com.br>  ${ZANTO_PACKAGE_DATE}\n")
    if(pkg STREQUAL "zanto-checkpoint")
        set(component checkpoint)
    else()
        set(component tools)
    endif()
    install(CODE "execute_process(COMMAND gzip -9nf \"${changelog}\" -c
                      OUTPUT_FILE \"${changelog}.gz\")"
            COMPONENT ${component})
    install(FILES ${changelog}.gz ${ZANTO_PACKAGE_DIR}/copyright
            DESTINATION share/doc/${pkg} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zanto-checkpoint)
set(CPACK_PACKAGE_VERSION ${ZANTO_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Zanto")
set(CPACK_PACKAGE_CONTACT "Zanto TI <ti@zanto.com.br>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL checkpoint tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_CHECKPOINT_PACKAGE_NAME zanto-checkpoint)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zanto-checkpoint-tools)
set(CPACK_COMPONENT_CHECKPOINT_DESCRIPTION
    "Traceability checkpoint of the slaughter line\n"
    "The checkpoint library that the enterprise system loads, its host program\n"
    "zanto-host (with the station check, zanto-host --check), the host database\n"
    "scripts and the installation settings template.")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "Stand-ins for a station's devices and the traceability platform\n"
    "zanto-reader-sim (serial reader), zanto-label-printer (label printer) and\n"
    "zanto-platform-sim (traceability platform), for trying a station without\n"
    "its hardware.")
set(CPACK_DEBIAN_CHECKPOINT_PACKAGE_CONTROL_EXTRA ${ZANTO_PACKAGE_DIR}/conffiles)
include(CPack)
