-- The customer tables of one web shop's database: the columns the order
-- reader reads and the customer and address writers write, named as the shop
-- names them (MySQL matches column names without regard to case). Column
-- types are ours; the shop's other columns are left out.
--
-- A customer is found by its account and by its e-mail address, a user by
-- its e-mail address: the shop keeps a key on each, and its text columns
-- compare without regard to case (the database's default collation, a "_ci"
-- one), so an address is found in any letter case through its key (see
-- docs/webdb.md).

CREATE TABLE customers (
  idCustomer INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(100) NULL,
  lastName VARCHAR(100) NULL,
  customerCompany VARCHAR(255) NULL,
  email VARCHAR(255) NULL,
  phone VARCHAR(50) NULL,
  fax VARCHAR(50) NULL,
  mobileNumber VARCHAR(50) NULL,
  idCustomerType INT NULL,
  active INT NULL,
  visionAccount VARCHAR(50) NULL,
  password VARCHAR(255) NULL,
  gender INT NULL,
  receiveNewsletter INT NULL,
  registrationDate DATE NULL,
  EnforcePONumber INT NULL,
  idUser INT NULL,
  idAddress INT NULL,
  KEY customers_account (visionAccount),
  KEY customers_email (email)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE addresses (
  idAddress INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idCustomer INT NULL,
  name VARCHAR(100) NULL,
  lastName VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  address VARCHAR(255) NULL,
  address1 VARCHAR(255) NULL,
  city VARCHAR(100) NULL,
  zip VARCHAR(20) NULL,
  state VARCHAR(100) NULL,
  countryCode VARCHAR(10) NULL,
  active INT NULL,
  idOP VARCHAR(50) NULL,
  BackOfficeAccount VARCHAR(50) NULL,
  KEY addresses_customer (idCustomer),
  KEY addresses_reference (idOP, BackOfficeAccount)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE customers_users (
  idUser INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(100) NULL,
  lastName VARCHAR(100) NULL,
  userCompanyName VARCHAR(255) NULL,
  email VARCHAR(255) NULL,
  password VARCHAR(255) NULL,
  userPhone VARCHAR(50) NULL,
  userFax VARCHAR(50) NULL,
  userMobile VARCHAR(50) NULL,
  idCustomerType INT NULL,
  idAddressDelivery INT NULL,
  idAddressInvoice INT NULL,
  active INT NULL,
  idCostCentre INT NULL,
  idDepartment INT NULL,
  idCustomer INT NULL,
  gender INT NULL,
  newsletter INT NULL,
  KEY customers_users_customer (idCustomer),
  KEY customers_users_email (email)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE customers_settings (
  idCustomerSetting INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  maximumProductOrderValue DECIMAL(12,2) NULL,
  maximumLineOrderValue DECIMAL(12,2) NULL,
  maximumTotalOrderValue DECIMAL(12,2) NULL,
  maximumSpendTimeFrame INT NULL,
  maximumSpendTimeFrameDate INT NULL,
  administrator INT NULL,
  allowOrders INT NULL,
  allowDepartmentSelection INT NULL,
  allowCostCentreSelection INT NULL,
  allowAddressSelection INT NULL,
  authoriseAllOrders INT NULL,
  costCentre INT NULL,
  department INT NULL,
  idCustomer INT NULL,
  idUser INT NULL,
  KEY customers_settings_user (idUser)
) DEFAULT CHARSET=utf8mb4;
