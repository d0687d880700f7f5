<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Kabul Et ve Devam Et</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Başlangıçta otomatik çalıştır</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Devre dışı bırak</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Kurulum Konumu</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Yerel diskinizde yeterli alan yok! Lütfen disk alanı boşaltıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Disk mevcut değil. Lütfen doğru diski seçin.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>İndiriliyor ve kuruluyor...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>İndirme başarısız oldu. Lütfen ağ ayarlarınızı kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Çık</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Seçilen yol karakter sınırını aşıyor. Lütfen farklı bir kurulum konumu seçin.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Okudum ve kabul ediyorum: </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>Başlatıcının en son sürümü bu bilgisayarda zaten kurulu. Açmak ister misiniz?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>Bu yolda zaten bir başlatıcı var. Lütfen farklı bir yol seçin.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Oyun zaten kurulu. Lütfen yeniden kurmayın.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Kurulum programı, kurulacak yazılımın çalışmakta olduğunu algıladı! Lütfen kurulumdan önce programdan çıkın.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Kalan alan: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Gereken alan: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Özelleştir</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Klasör Seç</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Yerel dosyalar</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Seç</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Orsand Başlatıcı</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Kurulum başarısız oldu. Antivirüs yazılımınız işlemi engellemiş olabilir. Lütfen geçici olarak devre dışı bırakıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Kuruluyor...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Kur</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Kuruluyor...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Kurulum tamamlandı</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Güncellemeye çalıştığınız program şu anda çalışıyor. Lütfen kapatıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>ve</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Gizlilik Politikası</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Okudum ve kabul ediyorum:</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Hizmet Koşulları</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Onayla</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Bildirim</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Kurulumdan çıkılsın mı?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Aç</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Aç </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Lütfen okuyun ve kabul ettiğinizi onaylayın.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Yeniden Kur</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Etkinleştiriliyor...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Güncelle</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Güncelleme Tamamlandı</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Güncelleniyor...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Yeniden kur</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Tekrar Dene </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Bir kurulum yolu seçin</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>HOŞÇA KAL!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Daha Sonra</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Kurulum programı, kaldırılacak yazılımın hâlâ çalıştığını algıladı! Lütfen kaldırmadan önce programdan çıkın.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Oyun Kaynaklarını Sil</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Kullanıcı Verilerini Sil</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Oyunlara hızlı erişim ve platforma özel ayrıcalıklar için saklayın.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Bir dahaki sefere görüşmek üzere!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Kaldırma Tamamlandı</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Sizinle her şeyi paylaşma fırsatım olmadı...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Birlikte geçirdiğimiz zaman için teşekkürler... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Kaldırılıyor...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Kaldırmaya çalıştığınız program şu anda çalışıyor. Lütfen kapatıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>%s uygulamasını kaldırmak istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>KALDIR</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Cindrath Başlatıcı</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Cindrath Başlatıcı Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Cindrath Başlatıcı (Geliştirme)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Orsand Başlatıcı</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Orsand Başlatıcı Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Orsand Başlatıcı (Geliştirme)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Orsand Başlatıcı (Çin)</translation>
    </message>
</context>
</TS>
