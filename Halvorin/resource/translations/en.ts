<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Accept &amp;&amp; Continue</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Auto-run at startup</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Disable</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Install Location</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>There is not enough space on your local disk! Please free up disk space and try again.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Disk does not exist. Please select the correct disk.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Downloading and installing...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Download failed. Please check your network settings and try again.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>The selected path exceeds the character limit. Please choose a different installation location.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>I have read and agreed to the </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>The latest launcher has been installed locally. Would you like to open it?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>A launcher already exists in this path. Please choose a different path.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Game already installed. Please do not reinstall.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>The installer has detected that the software to be installed is running! Please exit the program before installing.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Remaining space：%s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Required space：%s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Customize</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Select Directory</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Local files</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Orsand Launcher</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Installation failed. Your antivirus software may have blocked the process. Please disable it temporarily and try again.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Installing...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Installing...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Installation complete</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>The program you are trying to update is currently running. Please close it and try again.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>and</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>I have read and agree</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Quit installation?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Open </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Please read and confirm that you agree.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Re-Install</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Activating...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Update Complete</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Reinstall</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Retry </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Select an installation path</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>BYE!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>The installer has detected that the software to be uninstalled is still running!Please exit the program before uninstalling.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Delete Game Resources</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Delete User Data</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Retain for fast game access and exclusive platform perks.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>See you next time!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Uninstall Complete</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>I didn't get a chance to share with you...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Thanks for the time we shared... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Uninstalling...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>The program you are trying to uninstall is currently running. Please close it and try again.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Are you sure you want to uninstall %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>UNINSTALL</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation></translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Cindrath Launcher Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Cindrath Launcher Dev</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Orsand Launcher</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Orsand Launcher Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Orsand Launcher Dev</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Orsand Launcher (China)</translation>
    </message>
</context>
</TS>
