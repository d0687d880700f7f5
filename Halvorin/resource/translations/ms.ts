<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Terima &amp;&amp; Teruskan</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Jalankan secara automatik semasa permulaan</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Nyahdayakan</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Lokasi Pemasangan</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Ruang cakera setempat anda tidak mencukupi! Sila kosongkan ruang cakera dan cuba lagi.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Cakera tidak wujud. Sila pilih cakera yang betul.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Memuat turun dan memasang...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Muat turun gagal. Sila semak tetapan rangkaian anda dan cuba lagi.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Keluar</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Laluan yang dipilih melebihi had aksara. Sila pilih lokasi pemasangan yang lain.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Saya telah membaca dan bersetuju dengan </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Pelancar versi terkini telah dipasang pada komputer ini. Adakah anda mahu membukanya?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>Pelancar sudah wujud dalam laluan ini. Sila pilih laluan lain.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Permainan sudah dipasang. Jangan pasang semula.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Pemasang mengesan bahawa perisian yang hendak dipasang sedang berjalan! Sila keluar daripada program sebelum memasang.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Ruang yang tinggal: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Ruang yang diperlukan: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Sesuaikan</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Pilih Direktori</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Fail setempat</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Pilih</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Pelancar Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Pemasangan gagal. Perisian antivirus anda mungkin telah menyekat proses ini. Sila nyahdayakannya buat sementara waktu dan cuba lagi.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Memasang...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Pasang</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Memasang...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Pemasangan selesai</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Program yang anda cuba kemas kini sedang berjalan. Sila tutupnya dan cuba lagi.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>dan</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Dasar Privasi</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Saya telah membaca dan bersetuju dengan</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Terma Perkhidmatan</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Sahkan</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Pemberitahuan</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Keluar daripada pemasangan?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Buka </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Sila baca dan sahkan bahawa anda bersetuju.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Pasang Semula</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Mengaktifkan...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Kemas Kini</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Kemas Kini Selesai</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Mengemas kini...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Pasang semula</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Cuba Lagi </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Pilih laluan pemasangan</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>JUMPA LAGI!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Nanti</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Pemasang mengesan bahawa perisian yang hendak dinyahpasang masih berjalan! Sila keluar daripada program sebelum menyahpasang.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Padam Sumber Permainan</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Padam Data Pengguna</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Simpan untuk akses permainan yang pantas dan keistimewaan eksklusif platform.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Jumpa lagi lain kali!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Nyahpasang Selesai</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Saya belum sempat berkongsi banyak perkara dengan anda...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Terima kasih atas masa yang kita lalui bersama... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Menyahpasang...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Program yang anda cuba nyahpasang sedang berjalan. Sila tutupnya dan cuba lagi.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Adakah anda pasti mahu menyahpasang %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>NYAHPASANG</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Pelancar Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Pelancar Cindrath Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Pelancar Cindrath (Pembangunan)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Pelancar Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Pelancar Orsand Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Pelancar Orsand (Pembangunan)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Pelancar Orsand (China)</translation>
    </message>
</context>
</TS>
