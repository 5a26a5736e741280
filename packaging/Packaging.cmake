# Debian packages of a station (scripts/package.sh runs CPack on a product build):
#   zanto-checkpoint        the library and the host program in /usr/lib/zanto-checkpoint (the host
#                           finds the library beside itself; /usr/bin/zanto-host links to it), the
#                           host database scripts in /usr/share/zanto-checkpoint/db, the settings
#                           template /usr/share/zanto-checkpoint/checkpoint.ini (postinst copies it
#                           to /etc/zanto-checkpoint when missing, with an empty role password file
#                           beside it; neither is a conffile, so upgrades never touch them), the
#                           logrotate rule of /var/log/zanto-checkpoint
#                           The line panel zanto-panel in /usr/bin, its settings template
#                           /usr/share/zanto-checkpoint/panel.conf (postinst copies it to
#                           /etc/zanto-checkpoint when missing, root only: it holds the panel's
#                           database password) and its systemd unit zanto-panel.service (not
#                           enabled: README, "Line panel").
#   zanto-checkpoint-tools  the reader, label-printer and platform stand-ins in /usr/bin
# A program in /usr/bin joins a package with zanto_package_program (its man page is
# packaging/man/NAME.1); lintian fails the build on any warning (scripts/package.sh).
set(ZANTO_PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZANTO_PRIVATE_DIR lib/zanto-checkpoint)
set(ZANTO_PACKAGE_WORK ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ZANTO_PACKAGE_WORK}/man)

# The version comes from the source (git describe, or the commit's time and hash), so that a
# package built from a later commit upgrades the installed one (scripts/package.sh configures
# again every time, so the version follows the commit).
execute_process(COMMAND ${ZANTO_PACKAGE_DIR}/version.sh ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE ZANTO_PACKAGE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
# A man page, compressed as Debian wants it, installed with the component's files.
function(zanto_package_man name component)
    set(page ${ZANTO_PACKAGE_DIR}/man/${name}.1)
    set(compressed ${ZANTO_PACKAGE_WORK}/man/${name}.1.gz)
    install(CODE "execute_process(COMMAND gzip -9n -c \"${page}\" OUTPUT_FILE \"${compressed}\"
                                  COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT ${component})
    install(FILES ${compressed} DESTINATION share/man/man1 COMPONENT ${component})
endfunction()

# A program of the package in /usr/bin, with its man page.
function(zanto_package_program target component)
    install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT ${component})
    zanto_package_man(${target} ${component})
endfunction()

install(TARGETS zantocheckpoint LIBRARY DESTINATION ${ZANTO_PRIVATE_DIR} COMPONENT checkpoint)
install(TARGETS zanto-host RUNTIME DESTINATION ${ZANTO_PRIVATE_DIR} COMPONENT checkpoint)
file(CREATE_LINK ../${ZANTO_PRIVATE_DIR}/zanto-host ${ZANTO_PACKAGE_WORK}/zanto-host SYMBOLIC)
install(FILES ${ZANTO_PACKAGE_WORK}/zanto-host DESTINATION bin COMPONENT checkpoint)
zanto_package_man(zanto-host checkpoint)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/db/ DESTINATION share/zanto-checkpoint/db
        COMPONENT checkpoint PATTERN tests EXCLUDE)
install(FILES ${ZANTO_PACKAGE_DIR}/checkpoint.ini DESTINATION share/zanto-checkpoint
        COMPONENT checkpoint)
install(FILES ${ZANTO_PACKAGE_DIR}/logrotate DESTINATION /etc/logrotate.d
        RENAME zanto-checkpoint COMPONENT checkpoint)
install(FILES ${ZANTO_PACKAGE_DIR}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME zanto-checkpoint COMPONENT checkpoint)

zanto_package_program(zanto-panel checkpoint)
install(FILES ${ZANTO_PACKAGE_DIR}/panel.conf DESTINATION share/zanto-checkpoint
        COMPONENT checkpoint)
install(FILES ${ZANTO_PACKAGE_DIR}/zanto-panel.service DESTINATION /lib/systemd/system
        COMPONENT checkpoint)

foreach(tool zanto-reader-sim zanto-label-printer zanto-platform-sim)
    zanto_package_program(${tool} tools)
endforeach()

# Debian's documentation files: the copyright and the version's changelog entry, compressed, in
# each package (a native package's changelog is changelog.gz).
foreach(pkg zanto-checkpoint zanto-checkpoint-tools)
    set(changelog ${ZANTO_PACKAGE_WORK}/${pkg}/changelog)
    execute_process(COMMAND ${ZANTO_PACKAGE_DIR}/changelog.sh ${PROJECT_SOURCE_DIR} ${pkg}
                            ${ZANTO_PACKAGE_VERSION}
                    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE ${changelog} "${text}")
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
# Beside the shared libraries (computed): what the programs load at run time or their maintainer
# scripts call. Qt's GUI library only recommends its platform plugins, and an installation
# without recommends must still open the screen.
set(CPACK_DEBIAN_CHECKPOINT_PACKAGE_DEPENDS "adduser, qt6-qpa-plugins")
# One string each (the parts of a list would be joined with ";").
string(CONCAT CPACK_COMPONENT_CHECKPOINT_DESCRIPTION
    "Traceability checkpoint of the slaughter line\n"
    "The checkpoint library that the enterprise system loads, its host program\n"
    "zanto-host (with the station check, zanto-host --check), the host database\n"
    "scripts and the installation settings template.")
string(CONCAT CPACK_COMPONENT_TOOLS_DESCRIPTION
    "Stand-ins for a station's devices and the traceability platform\n"
    "zanto-reader-sim (serial reader), zanto-label-printer (label printer) and\n"
    "zanto-platform-sim (traceability platform), for trying a station without\n"
    "its hardware.")
set(CPACK_DEBIAN_CHECKPOINT_PACKAGE_CONTROL_EXTRA
    ${ZANTO_PACKAGE_DIR}/conffiles ${ZANTO_PACKAGE_DIR}/checkpoint/postinst
    ${ZANTO_PACKAGE_DIR}/checkpoint/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
