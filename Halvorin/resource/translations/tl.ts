<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tl">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Tanggapin &amp;&amp; Magpatuloy</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Awtomatikong patakbuhin sa startup</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>I-disable</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Lokasyon ng Pag-install</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Kulang ang espasyo sa iyong local disk! Magbakante ng espasyo sa disk at subukang muli.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Hindi umiiral ang disk. Pumili ng tamang disk.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Nagda-download at nag-i-install...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Nabigo ang pag-download. Pakisuri ang iyong network settings at subukang muli.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Umalis</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Lumampas sa limitasyon ng character ang napiling path. Pumili ng ibang lokasyon ng pag-install.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Nabasa ko at sumasang-ayon ako sa </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Naka-install na sa computer na ito ang pinakabagong launcher. Gusto mo ba itong buksan?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>May launcher na sa path na ito. Pumili ng ibang path.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Naka-install na ang laro. Huwag na itong i-install muli.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Natukoy ng installer na tumatakbo ang software na ii-install! Isara muna ang program bago mag-install.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Natitirang espasyo: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Kailangang espasyo: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>I-customize</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Pumili ng Direktoryo</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Mga lokal na file</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Pumili</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Orsand Launcher</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Nabigo ang pag-install. Maaaring hinarangan ng iyong antivirus software ang proseso. Pansamantala itong i-disable at subukang muli.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Nag-i-install...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>I-install</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Nag-i-install...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Tapos na ang pag-install</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Kasalukuyang tumatakbo ang program na sinusubukan mong i-update. Isara ito at subukang muli.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>at</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Patakaran sa Privacy</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Nabasa ko at sumasang-ayon ako sa</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Mga Tuntunin ng Serbisyo</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Kanselahin</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Kumpirmahin</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Abiso</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Ihinto ang pag-install?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Buksan</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Buksan </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Pakibasa at kumpirmahing sumasang-ayon ka.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>I-install Muli</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Ina-activate...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>I-update</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Tapos na ang Pag-update</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Nag-a-update...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>I-install muli</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Subukang Muli </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Pumili ng path ng pag-install</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>PAALAM!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Mamaya</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Natukoy ng installer na tumatakbo pa rin ang software na ia-uninstall! Isara muna ang program bago mag-uninstall.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Burahin ang mga Resource ng Laro</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Burahin ang Data ng User</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Panatilihin para sa mabilis na access sa laro at mga eksklusibong perk ng platform.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Hanggang sa muli!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Tapos na ang Pag-uninstall</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Hindi ko pa naibabahagi sa iyo ang lahat...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Salamat sa panahong pinagsaluhan natin... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Nag-a-uninstall...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Kasalukuyang tumatakbo ang program na sinusubukan mong i-uninstall. Isara ito at subukang muli.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Sigurado ka bang gusto mong i-uninstall ang %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>I-UNINSTALL</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Cindrath Launcher</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Cindrath Launcher Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Cindrath Launcher (Development)</translation>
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
        <translation>Orsand Launcher (Development)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Orsand Launcher (China)</translation>
    </message>
</context>
</TS>
