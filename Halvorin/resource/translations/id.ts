<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Setuju &amp;&amp; Lanjutkan</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Jalankan otomatis saat startup</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Nonaktifkan</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Lokasi Instalasi</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Ruang disk lokal Anda tidak cukup! Kosongkan ruang disk, lalu coba lagi.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Disk tidak ada. Pilih disk yang benar.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Mengunduh dan menginstal...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Unduhan gagal. Periksa pengaturan jaringan Anda, lalu coba lagi.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Keluar</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Jalur yang dipilih melebihi batas karakter. Pilih lokasi instalasi lain.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Saya telah membaca dan menyetujui </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Peluncur versi terbaru sudah terinstal di komputer ini. Apakah Anda ingin membukanya?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>Sudah ada peluncur di jalur ini. Pilih jalur lain.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Game sudah terinstal. Jangan menginstalnya ulang.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Penginstal mendeteksi bahwa perangkat lunak yang akan diinstal sedang berjalan! Tutup program tersebut sebelum menginstal.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Ruang tersisa: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Ruang yang dibutuhkan: %s</translation>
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
        <translation>File lokal</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Pilih</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Peluncur Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Instalasi gagal. Perangkat lunak antivirus Anda mungkin telah memblokir proses ini. Nonaktifkan untuk sementara, lalu coba lagi.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Menginstal...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Instal</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Menginstal...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Instalasi selesai</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Program yang ingin Anda perbarui sedang berjalan. Tutup program tersebut, lalu coba lagi.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>dan</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Kebijakan Privasi</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Saya telah membaca dan menyetujui</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Ketentuan Layanan</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Konfirmasi</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Pemberitahuan</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Keluar dari instalasi?</translation>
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
        <translation>Baca dan konfirmasikan bahwa Anda setuju.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Instal Ulang</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Mengaktifkan...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Perbarui</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Pembaruan Selesai</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Memperbarui...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Instal ulang</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Coba Lagi </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Pilih jalur instalasi</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>DAH!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Nanti</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Penginstal mendeteksi bahwa perangkat lunak yang akan dihapus masih berjalan! Tutup program tersebut sebelum menghapus instalasi.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Hapus Sumber Daya Game</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Hapus Data Pengguna</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Simpan untuk akses game yang cepat dan keuntungan eksklusif platform.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Sampai jumpa lagi!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Penghapusan Selesai</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Aku belum sempat berbagi banyak hal denganmu...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Terima kasih atas waktu yang telah kita lalui bersama... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Menghapus instalasi...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Program yang ingin Anda hapus sedang berjalan. Tutup program tersebut, lalu coba lagi.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Apakah Anda yakin ingin menghapus instalasi %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>HAPUS INSTALASI</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Peluncur Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Peluncur Cindrath Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Peluncur Cindrath (Pengembangan)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Peluncur Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Peluncur Orsand Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Peluncur Orsand (Pengembangan)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Peluncur Orsand (Tiongkok)</translation>
    </message>
</context>
</TS>
